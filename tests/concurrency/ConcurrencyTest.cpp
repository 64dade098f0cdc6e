// The audio thread renders while the message thread and a host thread do what a session does:
// open and close the editor, play its on-screen keyboard, automate parameters, change programs,
// save and restore states. Run under ThreadSanitizer too, where any data race fails the test.
#include "SessionDriving.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include "XDisplay.h"

namespace
{
    // Renders blocks on its own thread until stopped, paced about a block a millisecond, and
    // keeps what the tests look at: the loudest sample since the last look, and any sample that
    // was not a finite number.
    class AudioThread
    {
    public:
        AudioThread (OrganProcessor& p, bool withHostMidi, int blockSize = 256)
            : processor (p), hostMidi (withHostMidi), size (blockSize)
        {
            processor.prepareToPlay (48000.0, size);
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread() { stop(); }

        void stop()
        {
            running = false;
            if (thread.joinable())
                thread.join();
        }

        int blocks() const { return rendered.load(); }
        bool sawNonFinite() const { return nonFinite.load(); }
        float takePeak() { return peak.exchange (0.0f); }

        // Waits (pumping the message loop) until the audio thread has rendered more blocks.
        void waitForBlocks (int count)
        {
            const int target = rendered.load() + count;
            while (rendered.load() < target)
                session::pumpMessages (1);
        }

    private:
        void run()
        {
            juce::Random random (3);
            juce::AudioBuffer<float> buffer (2, size);
            juce::MidiBuffer midi;
            midi.ensureSize (64 * 1024);

            for (int block = 0; running; ++block)
            {
                midi.clear();
                if (hostMidi)
                    session::fillHostMidi (midi, block, size, random);

                processor.processBlock (buffer, midi);

                if (! session::allFinite (buffer))
                    nonFinite = true;
                const float magnitude = buffer.getMagnitude (0, size);
                if (magnitude > peak.load())
                    peak = magnitude;
                ++rendered;
                std::this_thread::sleep_for (std::chrono::milliseconds (1));
            }
        }

        OrganProcessor& processor;
        const bool hostMidi;
        const int size;
        std::atomic<bool> running { true }, nonFinite { false };
        std::atomic<int> rendered { 0 };
        std::atomic<float> peak { 0.0f };
        std::thread thread;
    };

    juce::Point<float> keyPosition (const juce::MidiKeyboardComponent& keyboard, int note)
    {
        const auto key = keyboard.getRectangleForKey (note);
        return { key.getCentreX(), key.getBottom() - 4.0f };
    }

    // Every parameter of a restored instance equals the source's, and lies in its range.
    void expectSameParameters (juce::AudioProcessorValueTreeState& restored, juce::AudioProcessorValueTreeState& source)
    {
        const auto expected = test::parameterValues (source);
        const auto actual = test::parameterValues (restored);
        ASSERT_EQ (actual.size(), expected.size());

        for (const auto& [id, value] : actual)
        {
            EXPECT_FLOAT_EQ (value, expected.at (id)) << id;
            const auto range = restored.getParameterRange (id);
            EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end) << id << " = " << value;
        }
    }
}

TEST (Concurrency, SessionOnTheMessageAndHostThreadsWhileAudioRenders)
{
    const test::XDisplay x; // the editor opens a real window
    const PresetFolder presetFolder;
    OrganProcessor processor;
    const auto states = session::statesToRestore (processor);
    juce::Random random (17);
    juce::MemoryBlock lastSaved;

    {
        AudioThread audio (processor, true);
        session::AutomationThread automation (processor);

        for (int cycle = 0; cycle < 20; ++cycle)
        {
            auto editor = session::openEditor (processor);
            ASSERT_NE (editor, nullptr);
            auto* keyboard = session::findKeyboard (*editor);
            ASSERT_NE (keyboard, nullptr);

            for (int step = 0; step < 4; ++step)
            {
                const auto key = keyPosition (*keyboard, 36 + random.nextInt (48));
                session::sendMouse (*keyboard, key, true);
                audio.waitForBlocks (2);
                session::sendMouse (*keyboard, key, false);

                test::setParameter (processor.apvts, "bar" + juce::String (1 + random.nextInt (9)), 8.0f * random.nextFloat());
                processor.setCurrentProgram (random.nextInt (processor.getNumPrograms()));
                session::changePresets (processor, cycle * 4 + step);
                processor.getStateInformation (lastSaved);

                const auto& state = states[(size_t) random.nextInt ((int) states.size())];
                processor.setStateInformation (state.getData(), (int) state.getSize());
                audio.waitForBlocks (1);
            }
        }

        audio.stop();
        EXPECT_GT (audio.blocks(), 160);
        EXPECT_FALSE (audio.sawNonFinite());
    }

    // What was saved mid-session is a whole state: it restores every parameter in range.
    OrganProcessor fromMidSession;
    fromMidSession.setStateInformation (lastSaved.getData(), (int) lastSaved.getSize());
    for (const auto& [id, value] : test::parameterValues (fromMidSession.apvts))
    {
        const auto range = fromMidSession.apvts.getParameterRange (id);
        EXPECT_TRUE (std::isfinite (value) && value >= range.start && value <= range.end) << id << " = " << value;
    }

    // And once the threads are quiet, the final state restores exactly.
    OrganProcessor copy;
    const auto finalState = test::saveState (processor);
    copy.setStateInformation (finalState.getData(), (int) finalState.getSize());
    expectSameParameters (copy.apvts, processor.apvts);
}

TEST (Concurrency, AKeyClickedWhileAudioRendersSoundsUntilReleased)
{
    const test::XDisplay x;
    OrganProcessor processor;
    AudioThread audio (processor, false);
    auto editor = session::openEditor (processor);
    auto* keyboard = session::findKeyboard (*editor);
    ASSERT_NE (keyboard, nullptr);

    // Silent before the click (past the overdrive's one-sample step after prepareToPlay).
    audio.waitForBlocks (4);
    audio.takePeak();
    audio.waitForBlocks (4);
    EXPECT_EQ (audio.takePeak(), 0.0f);

    const auto key = keyPosition (*keyboard, 60);
    session::sendMouse (*keyboard, key, true);
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 60)) << key.toString();
    audio.waitForBlocks (4);
    EXPECT_GT (audio.takePeak(), 0.01f);

    session::sendMouse (*keyboard, key, false);
    audio.waitForBlocks (100); // 0.5 s: past the release
    audio.takePeak();
    audio.waitForBlocks (4);
    EXPECT_LT (audio.takePeak(), 1.0e-4f);
}

TEST (Concurrency, HostNotesLightTheirKeysWhileTheEditorIsOpen)
{
    const test::XDisplay x;
    OrganProcessor processor;
    auto editor = session::openEditor (processor);
    processor.prepareToPlay (48000.0, 256);

    std::atomic<bool> noteSent { false }, stop { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.ensureSize (1024);
        for (int block = 0; ! stop; ++block)
        {
            midi.clear();
            if (block == 10)
            {
                midi.addEvent (juce::MidiMessage::noteOn (1, 64, 0.8f), 17);
                noteSent = true;
            }
            processor.processBlock (buffer, midi);
            std::this_thread::sleep_for (std::chrono::milliseconds (1));
        }
    });

    const auto end = juce::Time::getMillisecondCounter() + 5000;
    while (! (noteSent && processor.keyboardState.isNoteOn (1, 64)) && juce::Time::getMillisecondCounter() < end)
        session::pumpMessages (5);

    stop = true;
    audio.join();
    EXPECT_TRUE (processor.keyboardState.isNoteOn (1, 64));
}
