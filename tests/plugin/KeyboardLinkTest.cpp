// The on-screen keyboard and the audio thread: keys played reach the next block, host notes
// light the keys, and neither side waits for the other.
#include "plugin/KeyboardLink.h"
#include "MessageLoop.h"
#include "ui/PluginEditor.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>
#include <vector>

namespace
{
    struct Placed
    {
        juce::MidiMessage message;
        int position;
    };

    std::vector<Placed> eventsOf (const juce::MidiBuffer& midi)
    {
        std::vector<Placed> events;
        for (const auto metadata : midi)
            events.push_back ({ metadata.getMessage(), metadata.samplePosition });
        return events;
    }

    bool sameMessage (const juce::MidiMessage& a, const juce::MidiMessage& b)
    {
        return a.getRawDataSize() == b.getRawDataSize()
            && std::memcmp (a.getRawData(), b.getRawData(), (size_t) a.getRawDataSize()) == 0;
    }

    // Holds the keyboard state's lock from a second thread for as long as the test wants: a
    // listener is told of a key inside the state's lock, so it can keep the lock by not returning.
    struct LockHolder : juce::MidiKeyboardState::Listener
    {
        juce::WaitableEvent holding, letGo { true }; // once let go, stays so

        void handleNoteOn (juce::MidiKeyboardState*, int, int, float) override
        {
            holding.signal();
            letGo.wait (10000);
        }
        void handleNoteOff (juce::MidiKeyboardState*, int, int, float) override {}
    };
}

TEST (KeyboardLink, TheAudioThreadNeverWaitsForTheKeyboardState)
{
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);

    LockHolder holder;
    processor.keyboardState.addListener (&holder);
    std::thread gui ([&] { processor.keyboardState.noteOn (1, 60, 1.0f); });
    ASSERT_TRUE (holder.holding.wait (5000));

    // The keyboard state is locked now; blocks with host notes must still go through.
    std::atomic<bool> rendered { false };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::noteOn (1, 48, 1.0f), 0);
        for (int block = 0; block < 4; ++block)
            processor.processBlock (buffer, midi);
        rendered = true;
    });

    const auto start = juce::Time::getMillisecondCounter();
    while (! rendered && juce::Time::getMillisecondCounter() - start < 2000)
        juce::Thread::sleep (1);
    EXPECT_TRUE (rendered.load()) << "processBlock waited for the lock the keyboard state holds";

    holder.letGo.signal();
    gui.join();
    audio.join();
    processor.keyboardState.removeListener (&holder);
}

TEST (KeyboardLink, KeysPlayedReachTheNextBlockWhereTheFrameworkWouldPlaceThem)
{
    // The same keys, stamped at the same moments, go to the framework's own placement (its
    // queue inside the keyboard state) and through the link; both must agree.
    juce::MidiKeyboardState state;
    KeyboardLink link (state);

    state.noteOn (1, 60, 0.5f);
    juce::Thread::sleep (15);
    state.noteOn (2, 64, 1.0f);
    state.noteOn (1, 67, 0.25f);
    juce::Thread::sleep (25);
    state.noteOff (1, 60, 0.7f);
    state.noteOff (1, 61, 0.7f); // not down: nothing to send

    constexpr int numSamples = 480;
    juce::MidiBuffer framework, ours;
    framework.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 7);
    ours.addEvent (juce::MidiMessage::controllerEvent (1, 1, 64), 7);
    state.processNextMidiBuffer (framework, 0, numSamples, true);
    link.exchange (ours, numSamples);

    const auto expected = eventsOf (framework);
    const auto actual = eventsOf (ours);
    ASSERT_EQ (actual.size(), 5u);
    ASSERT_EQ (actual.size(), expected.size());

    // The two stamps of one key can straddle a millisecond tick: allow one millisecond's worth.
    const int oneMs = numSamples / 40;
    for (size_t i = 0; i < actual.size(); ++i)
    {
        EXPECT_TRUE (sameMessage (actual[i].message, expected[i].message)) << i << ": " << actual[i].message.getDescription();
        EXPECT_NEAR (actual[i].position, expected[i].position, oneMs) << i;
    }

    EXPECT_EQ (actual[0].position, 0);                  // the first key opens the block
    EXPECT_GT (actual[4].position, numSamples * 3 / 4); // the last key, 40 ms later, closes it

    // Played keys are taken once.
    juce::MidiBuffer next;
    link.exchange (next, numSamples);
    EXPECT_TRUE (next.isEmpty());
}

TEST (KeyboardLink, KeysLeftWaitingLongerThanHalfASecondBeforeTheNewestAreDropped)
{
    juce::MidiKeyboardState state;
    KeyboardLink link (state);

    state.noteOn (1, 60, 1.0f);
    juce::Thread::sleep (600);
    state.noteOn (1, 62, 1.0f);

    juce::MidiBuffer midi;
    link.exchange (midi, 0); // no room: the keys wait
    EXPECT_TRUE (midi.isEmpty());

    link.exchange (midi, 256);
    const auto events = eventsOf (midi);
    ASSERT_EQ (events.size(), 1u);
    EXPECT_EQ (events[0].message.getNoteNumber(), 62);
    EXPECT_EQ (events[0].position, 0);
}

TEST (KeyboardLink, HostNotesLightTheKeysWhenTheMessageThreadLooksAndAreNotPlayedTwice)
{
    juce::MidiKeyboardState state;
    KeyboardLink link (state);

    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (3, 50, 1.0f), 10);
    host.addEvent (juce::MidiMessage::noteOn (3, 55, 1.0f), 11);
    host.addEvent (juce::MidiMessage::noteOn (1, 70, 1.0f), 12);
    host.addEvent (juce::MidiMessage::noteOff (3, 55), 20);
    host.addEvent (juce::MidiMessage::pitchWheel (3, 0), 30);
    link.exchange (host, 256);
    EXPECT_EQ (host.getNumEvents(), 5) << "the host's own events are left as they are";
    EXPECT_FALSE (state.isNoteOn (3, 50)) << "the audio thread does not touch the keyboard state";

    link.showHostNotes();
    EXPECT_TRUE (state.isNoteOn (3, 50));
    EXPECT_FALSE (state.isNoteOn (3, 55));
    EXPECT_TRUE (state.isNoteOn (1, 70));

    // Lighting the keys does not send them back to the audio thread.
    juce::MidiBuffer next;
    link.exchange (next, 256);
    EXPECT_TRUE (next.isEmpty());

    // All-notes-off releases the keys of its channel only.
    juce::MidiBuffer allOff;
    allOff.addEvent (juce::MidiMessage::allNotesOff (3), 0);
    link.exchange (allOff, 256);
    link.showHostNotes();
    EXPECT_FALSE (state.isNoteOn (3, 50));
    EXPECT_TRUE (state.isNoteOn (1, 70));
}

TEST (KeyboardLink, AHostFloodLeavesNoKeyLit)
{
    juce::MidiKeyboardState state;
    KeyboardLink link (state);

    // More notes than the queue holds, each released again: whatever was lost on the way,
    // no key may stay lit.
    juce::MidiBuffer flood;
    for (int i = 0; i < 3000; ++i)
        flood.addEvent (juce::MidiMessage::noteOn (1 + i % 16, i % 128, 1.0f), i % 256);
    for (int i = 0; i < 3000; ++i)
        flood.addEvent (juce::MidiMessage::noteOff (1 + i % 16, i % 128), 255);
    link.exchange (flood, 256);
    link.showHostNotes();

    for (int note = 0; note < 128; ++note)
        EXPECT_FALSE (state.isNoteOnForChannels (0xffff, note)) << note;

    // And the link works on as before.
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (2, 40, 1.0f), 0);
    link.exchange (host, 256);
    link.showHostNotes();
    EXPECT_TRUE (state.isNoteOn (2, 40));
}

TEST (KeyboardLink, TheEditorLightsTheKeysOfHostNotes)
{
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    OrganEditor editor (processor.editorConnection());

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer host;
    host.addEvent (juce::MidiMessage::noteOn (1, 64, 1.0f), 0);
    processor.processBlock (buffer, host);
    EXPECT_TRUE (test::dispatchUntil ([&] { return processor.keyboardState.isNoteOn (1, 64); }));

    host.clear();
    host.addEvent (juce::MidiMessage::allNotesOff (1), 0);
    processor.processBlock (buffer, host);
    EXPECT_TRUE (test::dispatchUntil ([&] { return ! processor.keyboardState.isNoteOn (1, 64); }));
}
