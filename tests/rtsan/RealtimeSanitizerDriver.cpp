// A session under RealtimeSanitizer: an audio thread renders thousands of blocks, each
// processBlock call inside the sanitizer's real-time context, while the message thread opens
// and closes the editor, plays its on-screen keyboard, changes programs and saves and restores
// states, and a host thread automates every parameter. Any allocation, system call or lock
// on the audio thread is reported; RunDriver.cmake fails the test on every report except the
// framework synthesiser's own locks listed in allowed-locks.txt.
//
//   rtsan_driver session       the session above; exits 1 if a sample was not finite
//   rtsan_driver allocation    a malloc inside the real-time context (must be reported)
//   rtsan_driver syscall       a system call inside it (must be reported)
//   rtsan_driver lock          a lock of our own inside it (must be reported)
#include "SessionDriving.h"

#include <cstdio>
#include <cstdlib>
#include <unistd.h>

#include "XDisplay.h"

// The runtime's entry and exit of the real-time context, which clang's instrumentation calls
// around [[clang::nonblocking]] functions. clang 22's sanitizer/rtsan_interface.h does not declare
// them (and its header needs clang's own sanitizer headers), so they are declared here.
extern "C" void __rtsan_realtime_enter();
extern "C" void __rtsan_realtime_exit();

namespace
{
    // What a host does around each processBlock call: the call itself, and only the call, runs in
    // the real-time context.
    template <typename Work>
    void inRealtimeContext (Work&& work)
    {
        __rtsan_realtime_enter();
        work();
        __rtsan_realtime_exit();
    }

    // One stretch of playback between two prepareToPlay calls.
    struct Phase
    {
        double sampleRate;
        int maxBlockSize;
        int numBlocks;
    };

    constexpr Phase phases[] = {
        { 48000.0, 512, 3000 },
        { 44100.0, 64, 2000 },
        { 96000.0, 1024, 1000 },
    };

    // Renders the phases on its own thread, paced like a sound card (about 0.4 ms a block).
    class AudioThread
    {
    public:
        explicit AudioThread (OrganProcessor& p) : processor (p), thread ([this] { run(); }) {}
        ~AudioThread() { thread.join(); }

        bool isFinished() const { return finished.load(); }
        int blocksRendered() const { return rendered.load(); }
        int nonFiniteBlocks() const { return nonFinite.load(); }

    private:
        void run()
        {
            juce::Random random (2026);
            juce::MidiBuffer midi;
            midi.ensureSize (64 * 1024); // a host hands over a buffer with room for its events

            for (const auto& phase : phases)
            {
                processor.prepareToPlay (phase.sampleRate, phase.maxBlockSize);
                juce::AudioBuffer<float> buffer (2, phase.maxBlockSize);

                for (int block = 0; block < phase.numBlocks; ++block)
                {
                    // Mostly full blocks, now and then any size down to a single sample.
                    const int numSamples = random.nextInt (4) == 0 ? 1 + random.nextInt (phase.maxBlockSize)
                                                                   : phase.maxBlockSize;
                    buffer.setSize (2, numSamples, false, false, true);
                    session::fillHostMidi (midi, block, numSamples, random);

                    inRealtimeContext ([&] { processor.processBlock (buffer, midi); });

                    if (! session::allFinite (buffer))
                        ++nonFinite;
                    ++rendered;
                    std::this_thread::sleep_for (std::chrono::microseconds (400));
                }

                processor.releaseResources();
            }

            finished = true;
        }

        OrganProcessor& processor;
        std::atomic<bool> finished { false };
        std::atomic<int> rendered { 0 }, nonFinite { 0 };
        std::thread thread;
    };

    int runSession()
    {
        const PresetFolder presetFolder; // the presets this session saves are its own
        const test::XDisplay x; // the editor opens a real window
        OrganProcessor processor;
        const auto states = session::statesToRestore (processor);
        juce::Random random (5);

        int editorsOpened = 0, keysPlayed = 0, programChanges = 0, restores = 0, saves = 0;
        session::OpenEditor editor;

        AudioThread audio (processor);
        session::AutomationThread automation (processor);

        for (int cycle = 0; ! audio.isFinished(); ++cycle)
        {
            if (editor == nullptr)
            {
                editor = session::openEditor (processor);
                ++editorsOpened;
            }

            session::pumpMessages (5); // the editor's timers: meter, key lights, attachments

            if (auto* keyboard = session::findKeyboard (*editor))
            {
                const juce::Point<float> key (14.0f + random.nextFloat() * ((float) keyboard->getWidth() - 28.0f),
                                              (float) keyboard->getHeight() * (random.nextBool() ? 0.3f : 0.8f));
                session::sendMouse (*keyboard, key, true);
                session::pumpMessages (5);
                session::sendMouse (*keyboard, key, false);
                ++keysPlayed;
            }

            if (cycle % 3 == 0)
            {
                processor.setCurrentProgram (random.nextInt (processor.getNumPrograms()));
                ++programChanges;
            }

            if (cycle % 4 == 1)
            {
                juce::MemoryBlock saved;
                processor.getStateInformation (saved);
                ++saves;
            }

            if (cycle % 5 == 2)
            {
                const auto& state = states[(size_t) random.nextInt ((int) states.size())];
                processor.setStateInformation (state.getData(), (int) state.getSize());
                ++restores;
            }

            session::changePresets (processor, cycle);

            // MIDI learn from the editor's side: a knob learns the next controller, or all forget.
            if (cycle % 6 == 4)
                processor.editorConnection().midiLearn.startLearning ((Params::Index) random.nextInt ((int) Params::count));
            if (cycle % 29 == 28)
                processor.editorConnection().midiLearn.forgetAll();

            if (cycle % 7 == 6)
                editor.reset();
        }

        editor.reset();

        std::printf ("rtsan session: %d blocks rendered in the real-time context, %d with non-finite samples; "
                     "editor opened %d times, %d keys played, %d program changes, %d saves, %d restores, "
                     "%d automation moves\n",
                     audio.blocksRendered(), audio.nonFiniteBlocks(), editorsOpened, keysPlayed, programChanges,
                     saves, restores, automation.moves());

        return audio.nonFiniteBlocks() == 0 ? 0 : 1;
    }

    // Canaries: each does one forbidden thing in the real-time context and must be reported.
    volatile int sink = 0;

    int runCanary (const juce::String& mode)
    {
        juce::CriticalSection ourLock;

        inRealtimeContext ([&]
        {
            if (mode == "allocation")
            {
                auto* p = static_cast<int*> (std::malloc (64));
                sink = p != nullptr;
                std::free (p);
            }
            else if (mode == "syscall")
            {
                sink = (int) ::write (-1, "", 0);
            }
            else if (mode == "lock")
            {
                const juce::ScopedLock sl (ourLock);
                sink = 1;
            }
        });

        std::printf ("canary '%s' ran\n", mode.toRawUTF8());
        return 0;
    }
}

int main (int argc, char** argv)
{
    const juce::String mode (argc > 1 ? argv[1] : "session");
    const juce::ScopedJuceInitialiser_GUI juce;

    if (mode == "session")
        return runSession();

    if (mode == "allocation" || mode == "syscall" || mode == "lock")
        return runCanary (mode);

    std::fprintf (stderr, "usage: rtsan_driver [session|allocation|syscall|lock]\n");
    return 2;
}
