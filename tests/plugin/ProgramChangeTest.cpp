// Program Change recalling the user's presets from the audio thread, and its switch.
#include "MessageLoop.h"
#include "PresetFolder.h"
#include "TestHelpers.h"
#include "AllocationCounter.h"
#include "engine/Presets.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <thread>

namespace
{
    juce::MidiBuffer programChange (int number, int position = 0, int channel = 1)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (channel, number), position);
        return midi;
    }

    void play (OrganProcessor& processor, const juce::MidiBuffer& midi, int numSamples = 256)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        juce::MidiBuffer copy (midi);
        processor.processBlock (buffer, copy);
    }

    float valueOf (OrganProcessor& processor, Params::Index row)
    {
        return processor.apvts.getRawParameterValue (Params::table[row].id)->load();
    }
}

TEST (ProgramChange, RecallsPresetsInItsBlockOnlyWhenSwitchedOn)
{
    PresetFolder folder;
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    // A registration saved as program 5, then the controls moved elsewhere.
    test::setParameter (processor.apvts, "bar1", 0.123f);
    test::setParameter (processor.apvts, "volume", -20.0f);
    ASSERT_TRUE (processor.editorConnection().presets.saveAsNew ("Slow Ballad"));
    test::setParameter (processor.apvts, "bar1", 0.8f);
    test::setParameter (processor.apvts, "volume", -5.0f);
    const auto before = test::parameterValues (processor.apvts);

    // Off (the default): Program Change does nothing.
    EXPECT_FALSE (processor.editorConnection().presets.programChanges().isEnabled());
    play (processor, programChange (4));
    processor.forwardMovesToHost();
    EXPECT_EQ (test::parameterValues (processor.apvts), before);

    // On: program 5 from the block the message arrives in, on any channel; then the host hears.
    processor.editorConnection().presets.programChanges().setEnabled (true);
    play (processor, programChange (4, 100, 16));
    EXPECT_NEAR (valueOf (processor, Params::bar1), 0.123f, 1e-6f);
    EXPECT_NEAR (valueOf (processor, Params::volume), -20.0f, 1e-4f);
    EXPECT_EQ (processor.editorConnection().presets.programChanges().lastRecalled(), 5);
    processor.forwardMovesToHost();
    EXPECT_NEAR (test::parameterValues (processor.apvts)["bar1"], 0.123f, 1e-6f);
    EXPECT_NEAR (test::savedValue (test::saveState (processor), "bar1"), 0.123, 1e-6);

    // A number no preset has does nothing.
    const auto recalled = test::parameterValues (processor.apvts);
    play (processor, programChange (99));
    processor.forwardMovesToHost();
    EXPECT_EQ (test::parameterValues (processor.apvts), recalled);

    // A factory program sets what choosing it in the box sets: its listed values, the others stay.
    OrganProcessor chosen;
    for (auto* instance : { &chosen })
        for (const auto& [id, value] : recalled)
            test::setParameter (instance->apvts, id, value);
    chosen.setCurrentProgram (1);
    play (processor, programChange (1));
    processor.forwardMovesToHost();
    const auto byProgramChange = test::parameterValues (processor.apvts);
    for (const auto& [id, value] : test::parameterValues (chosen.apvts))
        EXPECT_NEAR (byProgramChange.at (id), value, 1e-6f) << id;

    // Controller 127 is a channel mode message here, not a program (it is a program only where
    // the framework's VST3 client turns one into it).
    play (processor, juce::MidiBuffer ([] { juce::MidiBuffer m; m.addEvent (juce::MidiMessage::controllerEvent (1, 127, 4), 0); return m; }()));
    processor.forwardMovesToHost();
    EXPECT_EQ (test::parameterValues (processor.apvts), byProgramChange);
}

// The new registration sounds from the block the message arrives in: at no block size is the
// first changed sample later than the message. Prints where it starts, relative to the message.
TEST (ProgramChange, TheNewSoundStartsNoLaterThanTheMessageAtEveryBlockSize)
{
    PresetFolder folder;
    for (const int blockSize : { 32, 128, 512 })
    {
        SCOPED_TRACE (blockSize);
        OrganProcessor recalling, steady;
        for (auto* processor : { &recalling, &steady })
        {
            processor->prepareToPlay (48000.0, blockSize);
            processor->editorConnection().presets.programChanges().setEnabled (true);
        }

        // A chord for 4 blocks, then Program Change 0 (Full Gospel) on the last sample of block 5.
        const int messageAt = 5 * blockSize - 1;
        int firstChanged = -1;
        juce::AudioBuffer<float> a (2, blockSize), b (2, blockSize);
        for (int block = 0; block < 8 && firstChanged < 0; ++block)
        {
            juce::MidiBuffer midiA, midiB;
            if (block == 0)
                for (const int note : { 48, 55, 64 })
                {
                    midiA.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
                    midiB.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
                }
            if (block == messageAt / blockSize)
                midiA.addEvent (juce::MidiMessage::programChange (1, 0), messageAt % blockSize);
            recalling.processBlock (a, midiA);
            steady.processBlock (b, midiB);
            for (int i = 0; i < blockSize && firstChanged < 0; ++i)
                if (std::abs (a.getSample (0, i) - b.getSample (0, i)) > 1.0e-6f)
                    firstChanged = block * blockSize + i;
        }
        ASSERT_GE (firstChanged, 0) << "the program never changed the sound";
        EXPECT_LE (firstChanged, messageAt);
        std::printf ("Program Change at sample %d with %d-sample blocks: new sound from sample %d (%+d samples)\n",
                     messageAt, blockSize, firstChanged, firstChanged - messageAt);
    }
}

// Two instances on one machine (a DAW's and the standalone program, say): a preset one saves is
// recalled by Program Change in the other once it has looked at the folder again, which its timer
// does every two seconds.
TEST (ProgramChange, APresetAnotherInstanceSavedIsRecalledAfterTheFolderIsReadAgain)
{
    PresetFolder folder;
    OrganProcessor saving, recalling;
    recalling.prepareToPlay (48000.0, 256);
    recalling.editorConnection().presets.programChanges().setEnabled (true);
    EXPECT_FALSE (recalling.editorConnection().presets.refreshIfFolderChanged()) << "nothing changed yet";

    juce::Thread::sleep (20); // the folder's time moves on
    test::setParameter (saving.apvts, "bar1", 0.321f);
    ASSERT_TRUE (saving.editorConnection().presets.saveAsNew ("From Elsewhere"));

    // Control: before it reads the folder again, the other instance has no program 5.
    play (recalling, programChange (4));
    EXPECT_NEAR (valueOf (recalling, Params::bar1), 0.9f, 1e-6f);

    EXPECT_TRUE (recalling.editorConnection().presets.refreshIfFolderChanged());
    play (recalling, programChange (4));
    EXPECT_NEAR (valueOf (recalling, Params::bar1), 0.321f, 1e-6f);
    EXPECT_FALSE (recalling.editorConnection().presets.refreshIfFolderChanged());

    // The timer reads the folder by itself while the message loop runs, and the value recalled
    // from the new preset is the one the project saves.
    juce::Thread::sleep (20);
    test::setParameter (saving.apvts, "bar1", 0.654f);
    ASSERT_TRUE (saving.editorConnection().presets.saveAsNew ("Later Still")); // program 6
    const auto end = juce::Time::getMillisecondCounter() + 2500;
    test::dispatchUntil ([end] { return juce::Time::getMillisecondCounter() >= end; });
    play (recalling, programChange (5));
    recalling.forwardMovesToHost();
    test::dispatchUntil ([] { return false; }, 100);
    EXPECT_NEAR (test::savedValue (test::saveState (recalling), "bar1"), 0.654, 1e-6);
}

namespace
{
    // Turns a wait that never ends into a failed test: past its bound it says which step hung and
    // ends the process, as a host's watchdog would (a thread blocked opening a pipe cannot be
    // stopped from outside).
    class Watchdog
    {
    public:
        explicit Watchdog (int seconds)
            : thread ([this, seconds]
              {
                  std::unique_lock lock (mutex);
                  if (! woken.wait_for (lock, std::chrono::seconds (seconds), [this] { return finished; }))
                  {
                      std::fprintf (stderr, "FAILED: \"%s\" did not return within %d s\n", step, seconds);
                      std::fflush (stderr);
                      std::_Exit (1);
                  }
              })
        {
        }

        ~Watchdog()
        {
            {
                std::lock_guard lock (mutex);
                finished = true;
            }
            woken.notify_one();
            thread.join();
        }

        void at (const char* stepNow)
        {
            std::lock_guard lock (mutex);
            step = stepNow;
        }

    private:
        std::mutex mutex;
        std::condition_variable woken;
        bool finished = false;
        const char* step = "start";
        std::thread thread;
    };
}

// What another program can leave in the presets folder under preset names: a named pipe (opening
// it to read waits for a writer, so an instance would never be made) and a link to a device that
// never ends (read whole, it fills the memory). The instance is made, lists the good preset beside
// them and recalls it by Program Change, and every scan returns; with the folder gone, the factory
// presets still play.
TEST (ProgramChange, PipesAndEndlessDevicesInTheFolderAreSkippedUnread)
{
    PresetFolder folder;
    folder.file ("Good.ruvpreset").replaceWithText (R"({ "format": "RUV AZOZU preset", "version": 1, "name": "Good", "program": 5, "values": { "bar1": 0.321 } })");
    if (! folder.addPipe ("Pipe.ruvpreset") || ! folder.addLink ("Endless.ruvpreset", "/dev/zero"))
        GTEST_SKIP() << "this platform makes no named pipes or device links in a folder";

    Watchdog watchdog (20);
    watchdog.at ("making an instance");
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    const auto& entries = processor.editorConnection().presets.library().getEntries();
    ASSERT_EQ (entries.size(), 1u);
    EXPECT_EQ (entries.front().preset.name, "Good");

    processor.editorConnection().presets.programChanges().setEnabled (true);
    play (processor, programChange (4));
    EXPECT_NEAR (valueOf (processor, Params::bar1), 0.321f, 1e-6f);

    // The timer's scan, once the folder changed: another pipe appears.
    watchdog.at ("the folder timer's scan");
    juce::Thread::sleep (20); // the folder's time moves on
    ASSERT_TRUE (folder.addPipe ("Another Pipe.ruvpreset"));
    const auto end = juce::Time::getMillisecondCounter() + 2500;
    test::dispatchUntil ([end] { return juce::Time::getMillisecondCounter() >= end; });
    EXPECT_FALSE (processor.editorConnection().presets.refreshIfFolderChanged()) << "the timer read the change already";
    EXPECT_EQ (entries.size(), 1u);

    // The folder gone: no user presets, the factory ones still recalled.
    watchdog.at ("the scan of a folder that is gone");
    ASSERT_TRUE (folder.folder.deleteRecursively());
    EXPECT_TRUE (processor.editorConnection().presets.refreshIfFolderChanged());
    EXPECT_TRUE (entries.empty());
    play (processor, programChange (0));
    const auto& fullGospel = Presets::getFactoryPresets().front().values;
    const auto bar1 = std::find_if (fullGospel.begin(), fullGospel.end(), [] (const auto& value) { return value.first == "bar1"; });
    ASSERT_NE (bar1, fullGospel.end());
    EXPECT_NEAR (valueOf (processor, Params::bar1), bar1->second, 1e-6f);
}

// A host may delete the plug-in off its message thread (the framework's LV2 wrapper runs a message
// thread of its own). The folder timer must be stopped before the members it reads go: in a Debug
// build (the AddressSanitizer pass) the framework asserts it, and the assertion fails this test.
TEST (ProgramChange, AnInstanceDeletedOffTheMessageThreadStopsItsFolderTimerFirst)
{
    auto processor = std::make_unique<OrganProcessor>();
    std::thread ([&processor] { processor.reset(); }).join();
}

TEST (ProgramChange, TheSwitchIsSavedWithTheProjectOnlyWhenOn)
{
    PresetFolder folder;
    OrganProcessor processor;
    const auto off = test::saveState (processor);
    EXPECT_FALSE (juce::ValueTree::readFromData (off.getData(), off.getSize()).getChildWithName ("PROGRAM_CHANGE").isValid());

    processor.editorConnection().presets.programChanges().setEnabled (true);
    const auto on = test::saveState (processor);
    EXPECT_NE (on, off);

    OrganProcessor reopened;
    reopened.setStateInformation (on.getData(), (int) on.getSize());
    EXPECT_TRUE (reopened.editorConnection().presets.programChanges().isEnabled());
    EXPECT_EQ (test::saveState (reopened), on);
    reopened.setStateInformation (off.getData(), (int) off.getSize());
    EXPECT_FALSE (reopened.editorConnection().presets.programChanges().isEnabled());
    EXPECT_EQ (test::saveState (reopened), off);

    // Anything but a plain "on" is off.
    for (const auto& odd : { juce::var ("1"), juce::var (2), juce::var (1.0), juce::var() })
    {
        auto tree = processor.apvts.copyState();
        tree.appendChild (juce::ValueTree ("PROGRAM_CHANGE", { { "recall", odd } }), nullptr);
        const auto bytes = test::encode (tree);
        reopened.setStateInformation (bytes.getData(), (int) bytes.getSize());
        EXPECT_FALSE (reopened.editorConnection().presets.programChanges().isEnabled()) << odd.toString();
    }
}

// Program Change floods on the audio thread while the message thread saves, renames and deletes
// presets between blocks: nothing is allocated in processBlock.
TEST (ProgramChange, FloodsAllocateNothingWhilePresetsChange)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";

    PresetFolder folder;
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.editorConnection().presets.programChanges().setEnabled (true);
    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    midi.ensureSize (65536);
    juce::Random random (29);
    std::optional<juce::File> last;

    long allocations = 0;
    for (int block = 0; block < 200; ++block)
    {
        if (block % 10 == 0)
            last = processor.editorConnection().presets.saveAsNew ("Flood " + juce::String (block));
        if (block % 30 == 15 && last)
            last = processor.editorConnection().presets.rename (*last, "Renamed " + juce::String (block));
        if (block % 40 == 39 && last)
            processor.editorConnection().presets.remove (*last);
        processor.forwardMovesToHost();

        midi.clear();
        midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        for (int i = 0; i < (block % 25 == 24 ? 3000 : 4); ++i)
            midi.addEvent (juce::MidiMessage::programChange (1 + random.nextInt (16), random.nextInt (128)), random.nextInt (256));

        test::AllocationCounter counter;
        processor.processBlock (buffer, midi);
        allocations += counter.count();
    }
    EXPECT_EQ (allocations, 0);
    EXPECT_GT (processor.editorConnection().presets.programChanges().recallCount(), 0);
}
