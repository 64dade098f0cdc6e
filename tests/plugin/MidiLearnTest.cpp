// Hardware controllers learnt onto the parameters: learning, playing, saving and restoring.
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <thread>

using test::Render;

namespace
{
    using Mapping = MidiLearn::Mapping;

    juce::MidiBuffer controller (int channel, int number, int value, int position = 0)
    {
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, number, value), position);
        return midi;
    }

    void play (OrganProcessor& processor, juce::MidiBuffer midi, int numSamples = 256)
    {
        juce::AudioBuffer<float> buffer (2, numSamples);
        processor.processBlock (buffer, midi);
    }

    float valueOf (OrganProcessor& processor, Params::Index row)
    {
        return processor.apvts.getRawParameterValue (Params::table[row].id)->load();
    }

    // Counts what the host hears of one parameter: gestures and values, as its wrapper would.
    struct HostView : juce::AudioProcessorListener
    {
        explicit HostView (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
        ~HostView() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override { changes.push_back ({ index, value }); }
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int) override { ++begins; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int) override { ++ends; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}

        juce::AudioProcessor& processor;
        std::vector<std::pair<int, float>> changes;
        int begins = 0, ends = 0;
    };

    // The source's state with a mapping part of our own making.
    juce::MemoryBlock withMappingsTree (OrganProcessor& source, const juce::ValueTree& mappings)
    {
        auto state = source.apvts.copyState();
        state.appendChild (mappings, nullptr);
        return test::encode (state);
    }
}

TEST (MidiLearn, NothingChangesUntilAControllerIsMapped)
{
    // Every controller on every channel, into an instance with no mapping: the same parameters,
    // the same sound and the same saved bytes as an instance that got no controllers at all.
    OrganProcessor quiet, busy;
    for (auto* processor : { &quiet, &busy })
        processor->prepareToPlay (48000.0, 512);

    juce::MidiBuffer notes;
    notes.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    juce::MidiBuffer controllers = notes;
    for (int channel = 1; channel <= 16; ++channel)
        for (int number = 0; number < 120; ++number)
            if (number != 64 && number != 66)
                controllers.addEvent (juce::MidiMessage::controllerEvent (channel, number, (number * 7 + channel) % 128), 100);

    const Render expected (quiet, 2048, 512, notes);
    const Render actual (busy, 2048, 512, controllers);
    busy.forwardMovesToHost();

    for (int i = 0; i < 2048; ++i)
        ASSERT_EQ (actual.output.getSample (0, i), expected.output.getSample (0, i)) << i;
    EXPECT_EQ (test::parameterValues (busy.apvts), test::parameterValues (quiet.apvts));
    EXPECT_EQ (test::saveState (busy), test::saveState (quiet));
    EXPECT_FALSE (busy.editorConnection().midiLearn.hasMappings());
}

TEST (MidiLearn, LearnsTheNextControllerAndMovesItsParameterInThatBlockAndTellsTheHost)
{
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    HostView host (processor);

    processor.editorConnection().midiLearn.startLearning (Params::bar1);
    EXPECT_EQ (processor.editorConnection().midiLearn.learningParameter(), (int) Params::bar1);

    // The pedals and the channel-mode messages are never learnt; controller 12 then is.
    juce::MidiBuffer midi;
    for (const int number : { 64, 66, 120, 121, 123, 127 })
        midi.addEvent (juce::MidiMessage::controllerEvent (1, number, 127), 0);
    play (processor, midi);
    EXPECT_EQ (processor.editorConnection().midiLearn.learningParameter(), (int) Params::bar1);
    EXPECT_FALSE (processor.editorConnection().midiLearn.hasMappings());

    play (processor, controller (1, 12, 0, 40));
    EXPECT_EQ (processor.editorConnection().midiLearn.learningParameter(), MidiLearn::noParameter);

    // The learning message itself already moved the drawbar, in its own block, and the controller
    // plays it before the message thread has mapped it.
    EXPECT_EQ (valueOf (processor, Params::bar1), 0.0f);
    play (processor, controller (1, 12, 127));
    EXPECT_EQ (valueOf (processor, Params::bar1), 1.0f);
    EXPECT_FALSE (processor.editorConnection().midiLearn.hasMappings());
    play (processor, controller (1, 12, 0));

    processor.editorConnection().midiLearn.applyLearnt();
    ASSERT_TRUE (processor.editorConnection().midiLearn.mappingOf (Params::bar1).has_value());
    EXPECT_EQ (*processor.editorConnection().midiLearn.mappingOf (Params::bar1), (Mapping { 1, 12, false }));
    EXPECT_EQ (MidiLearn::describe (*processor.editorConnection().midiLearn.mappingOf (Params::bar1)), "CC 12, channel 1");

    // Another channel is another controller: nothing moves.
    play (processor, controller (2, 12, 127));
    EXPECT_EQ (valueOf (processor, Params::bar1), 0.0f);

    play (processor, controller (1, 12, 127));
    EXPECT_EQ (valueOf (processor, Params::bar1), 1.0f);

    // The host hears of it from the message thread, as a gesture with the new value.
    host.changes.clear();
    processor.forwardMovesToHost();
    EXPECT_EQ (processor.apvts.getParameter ("bar1")->getValue(), 1.0f);
    ASSERT_EQ (host.changes.size(), 1u);
    EXPECT_EQ (host.changes[0], (std::pair<int, float> { (int) Params::bar1, 1.0f }));
    EXPECT_EQ (host.begins, 1);
    EXPECT_EQ (host.ends, 1);
    EXPECT_EQ (valueOf (processor, Params::bar1), 1.0f);
}

TEST (MidiLearn, TheControllerSpansTheWholeRangeReversedWhenInverted)
{
    struct Case { Params::Index row; bool inverted; int value; float expected; };
    const Case cases[] = {
        { Params::bar3,   false, 0,   0.0f },
        { Params::bar3,   false, 127, 1.0f },
        { Params::bar3,   true,  0,   1.0f },
        { Params::bar3,   true,  127, 0.0f },
        { Params::volume, false, 0,   -60.0f },
        { Params::volume, false, 127, 6.0f },
        { Params::volume, true,  127, -60.0f },
        { Params::drive,  false, 64,  0.504f }, // 64/127 on the parameter's 0.001 steps
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (Params::table[c.row].id) + (c.inverted ? " inverted " : " ") + juce::String (c.value));
        OrganProcessor processor;
        processor.prepareToPlay (48000.0, 256);
        processor.editorConnection().midiLearn.setMapping (c.row, Mapping { 3, 20, c.inverted });
        play (processor, controller (3, 20, c.value));
        EXPECT_NEAR (valueOf (processor, c.row), c.expected, 1e-5f);

        // The value the host is told of lands the parameter on the same number.
        processor.forwardMovesToHost();
        auto* parameter = processor.apvts.getParameter (Params::table[c.row].id);
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValue()), c.expected, 1e-5f);
    }

    // Middle of the volume's skewed range: the parameter's own mapping of the normalised value.
    OrganProcessor processor;
    processor.editorConnection().midiLearn.setMapping (Params::volume, Mapping { 1, 7, false });
    play (processor, controller (1, 7, 100));
    const auto* volume = processor.apvts.getParameter ("volume");
    EXPECT_FLOAT_EQ (valueOf (processor, Params::volume), volume->convertFrom0to1 (100.0f / 127.0f));
}

TEST (MidiLearn, AControllerMovesOneParameterAndForgettingStopsIt)
{
    OrganProcessor processor;
    auto& learn = processor.editorConnection().midiLearn;
    learn.setMapping (Params::bar1, Mapping { 1, 12, false });
    learn.setMapping (Params::bar2, Mapping { 1, 13, false });

    // Learning a controller another knob has takes it from that knob, from the learning message on:
    // before the message thread maps it, and after.
    learn.startLearning (Params::perc);
    play (processor, controller (1, 12, 127));
    EXPECT_EQ (valueOf (processor, Params::perc), 1.0f);
    EXPECT_NE (valueOf (processor, Params::bar1), 1.0f);
    learn.applyLearnt();
    EXPECT_FALSE (learn.mappingOf (Params::bar1).has_value());
    EXPECT_EQ (*learn.mappingOf (Params::perc), (Mapping { 1, 12, false }));
    play (processor, controller (1, 12, 127));
    EXPECT_NE (valueOf (processor, Params::bar1), 1.0f);

    // A knob that learns another controller no longer answers its old one, even before the
    // message thread has mapped the new one.
    learn.startLearning (Params::bar2);
    play (processor, controller (1, 14, 0));
    const float bar2 = valueOf (processor, Params::bar2);
    play (processor, controller (1, 13, 127));
    EXPECT_EQ (valueOf (processor, Params::bar2), bar2);
    learn.applyLearnt();
    EXPECT_EQ (*learn.mappingOf (Params::bar2), (Mapping { 1, 14, false }));

    // Cancelled learning learns nothing.
    learn.startLearning (Params::rotary);
    learn.cancelLearning();
    play (processor, controller (1, 30, 127));
    EXPECT_FALSE (learn.mappingOf (Params::rotary).has_value());

    learn.forget (Params::bar2);
    const float before = valueOf (processor, Params::bar2);
    play (processor, controller (1, 13, 127));
    EXPECT_EQ (valueOf (processor, Params::bar2), before);

    learn.forgetAll();
    EXPECT_FALSE (learn.hasMappings());
    play (processor, controller (1, 12, 0));
    EXPECT_EQ (valueOf (processor, Params::perc), 1.0f);

    // Pedals cannot be mapped by hand either.
    learn.setMapping (Params::bar1, Mapping { 1, 64, false });
    learn.setMapping (Params::bar1, Mapping { 1, 120, false });
    learn.setMapping (Params::bar1, Mapping { 17, 12, false });
    EXPECT_FALSE (learn.hasMappings());
}

namespace
{
    // Runs two sides at once, round after round: the audio side on a thread of its own, the
    // message side here, each round started from the same point with the message side a varying
    // few spins late, so that the two overlap at every offset. Returns the first round after
    // which check() failed, or -1.
    template <typename Before, typename AudioSide, typename MessageSide, typename Check>
    int firstFailingRound (int rounds, Before before, AudioSide audioSide, MessageSide messageSide, Check check)
    {
        std::atomic<int> started { -1 }, finished { -1 }, stop { 0 };
        std::thread audio ([&]
        {
            for (int round = 0; round < rounds; ++round)
            {
                while (started.load (std::memory_order_acquire) < round)
                    if (stop.load (std::memory_order_relaxed) != 0)
                        return;
                audioSide();
                finished.store (round, std::memory_order_release);
            }
        });

        int failed = -1;
        for (int round = 0; round < rounds && failed < 0; ++round)
        {
            before();
            started.store (round, std::memory_order_release);
            for (volatile int spin = round % 97; spin > 0; --spin) {}
            messageSide();
            while (finished.load (std::memory_order_acquire) < round) {}
            if (! check())
                failed = round;
        }
        stop = 1;
        audio.join();
        return failed;
    }

    constexpr int raceRounds = 20000;
}

// A controller learnt on the audio thread at the very moment the message thread maps it to
// another knob: whichever comes last, the controller answers one parameter, never two.
TEST (MidiLearn, ALearnRacingAMappingLeavesTheControllerOnOneParameter)
{
    OrganProcessor processor;
    auto& learn = processor.editorConnection().midiLearn;
    const auto learning = controller (1, 12, 64);
    const auto parametersOnController12 = [&learn]
    {
        int count = 0;
        for (const auto& mapping : learn.mappings())
            count += mapping.has_value() && mapping->channel == 1 && mapping->controller == 12 ? 1 : 0;
        return count;
    };

    const int failed = firstFailingRound (
        raceRounds,
        [&] { learn.forgetAll(); learn.startLearning (Params::bar1); },
        [&] { learn.process (learning); },
        [&] { learn.setMapping (Params::bar2, Mapping { 1, 12, false }); },
        [&] { learn.applyLearnt(); return parametersOnController12() == 1; });
    EXPECT_EQ (failed, -1) << "controller 12 on " << parametersOnController12() << " parameters";
}

// The control: a table that both threads write, each taking the controller from the others
// before it maps it, is caught by the same race leaving the controller on two parameters.
TEST (MidiLearn, ALearnRacingAMappingControlCatchesATableWithTwoWriters)
{
    struct TwoWriterTable
    {
        std::array<std::atomic<int>, Params::count> controllers {};

        void assign (Params::Index row, int controller)
        {
            for (size_t other = 0; other < Params::count; ++other)
                if (other != row && controllers[other].load() == controller)
                    controllers[other] = 0;
            controllers[row] = controller;
        }
    } table;

    const int failed = firstFailingRound (
        raceRounds * 10,
        [&] { for (auto& c : table.controllers) c = 0; },
        [&] { table.assign (Params::bar1, 12); },
        [&] { table.assign (Params::bar2, 12); },
        [&] { return std::count_if (table.controllers.begin(), table.controllers.end(), [] (const auto& c) { return c.load() == 12; }) == 1; });
    EXPECT_GE (failed, 0) << "the race never left the controller on two parameters";
}

TEST (MidiLearn, MappingsAreSavedWithTheStateAndRestoredIntoANewInstance)
{
    OrganProcessor source;
    const auto unmapped = test::saveState (source);
    source.editorConnection().midiLearn.setMapping (Params::bar1, Mapping { 1, 12, false });
    source.editorConnection().midiLearn.setMapping (Params::volume, Mapping { 16, 119, true });
    test::setParameter (source.apvts, "drive", 0.7f);
    const auto saved = test::saveState (source);
    EXPECT_NE (saved, unmapped);

    OrganProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (*restored.editorConnection().midiLearn.mappingOf (Params::bar1), (Mapping { 1, 12, false }));
    EXPECT_EQ (*restored.editorConnection().midiLearn.mappingOf (Params::volume), (Mapping { 16, 119, true }));
    EXPECT_FALSE (restored.editorConnection().midiLearn.mappingOf (Params::bar2).has_value());
    EXPECT_EQ (test::parameterValues (restored.apvts), test::parameterValues (source.apvts));
    EXPECT_EQ (test::saveState (restored), saved);

    // The mappings never enter the parameters' own tree.
    EXPECT_FALSE (restored.apvts.copyState().getChildWithName (MidiLearnPart::treeType).isValid());

    // Undoing to a state without mappings (as a host's undo does) forgets them.
    restored.setStateInformation (unmapped.getData(), (int) unmapped.getSize());
    EXPECT_FALSE (restored.editorConnection().midiLearn.hasMappings());
    EXPECT_EQ (test::saveState (restored), unmapped);
}

// Every move reaches the saved project, not only the first: the value the audio thread set and
// the message thread then told the parameter is the value saved, whatever the parameters' own
// tree heard of it.
TEST (MidiLearn, EveryMoveIsSavedAsPlayed)
{
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    processor.editorConnection().midiLearn.setMapping (Params::bar1, Mapping { 1, 12, false });
    processor.editorConnection().midiLearn.setMapping (Params::volume, Mapping { 1, 7, true });

    const auto savedValue = [&processor] (const char* id) { return (float) test::savedValue (test::saveState (processor), id); };

    struct Move { int controller, value; Params::Index row; float expected; };
    const Move moves[] = { { 12, 127, Params::bar1, 1.0f }, { 12, 0, Params::bar1, 0.0f }, { 12, 64, Params::bar1, 0.504f },
                           { 7, 0, Params::volume, 6.0f }, { 7, 127, Params::volume, -60.0f }, { 12, 1, Params::bar1, 0.008f } };
    for (const auto& move : moves)
    {
        play (processor, controller (1, move.controller, move.value));
        EXPECT_NEAR (savedValue (Params::table[move.row].id), move.expected, 1.0e-6f) << "before the host heard of " << move.value;
        processor.forwardMovesToHost();
        EXPECT_NEAR (savedValue (Params::table[move.row].id), move.expected, 1.0e-6f) << "after the host heard of " << move.value;
        EXPECT_NEAR (test::parameterValues (processor.apvts)[Params::table[move.row].id], move.expected, 1.0e-6f);
    }

    // Reopened, the project holds the last moves.
    OrganProcessor reopened;
    const auto saved = test::saveState (processor);
    reopened.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (test::parameterValues (reopened.apvts), test::parameterValues (processor.apvts));

   #if JUCE_MAJOR_VERSION == 7
    // Control, traced in JUCE 7.0.5: the framework's own copy of the parameters has kept 16' where
    // it was before the moves above, so a save that took it as it is would lose them.
    EXPECT_NE ((float) (double) processor.apvts.copyState().getChildWithProperty ("id", "bar1")["value"], 0.008f);
   #endif
}

TEST (MidiLearn, AReaderThatKnowsNothingOfMappingsRestoresTheValues)
{
    // The way the first version read a state: the framework's reader and replaceState, nothing
    // else. The mapping part is an extra child it passes over.
    OrganProcessor source;
    test::setParameter (source.apvts, "bar1", 0.25f);
    test::setParameter (source.apvts, "volume", -3.0f);
    source.editorConnection().midiLearn.setMapping (Params::bar1, Mapping { 1, 12, false });
    const auto saved = test::saveState (source);

    OrganProcessor old;
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    ASSERT_TRUE (tree.isValid());
    old.apvts.replaceState (tree);
    EXPECT_EQ (test::parameterValues (old.apvts), test::parameterValues (source.apvts));
}

TEST (MidiLearn, BadMappingDataIsIgnoredPieceByPieceAndNeverCostsAValue)
{
    using Properties = std::initializer_list<juce::NamedValueSet::NamedValue>;
    const auto map = [] (Properties properties) { return juce::ValueTree ("MAP", properties); };

    juce::ValueTree mappings (MidiLearnPart::treeType);
    mappings.appendChild (map ({ { "param", "bar1" }, { "channel", 1 }, { "cc", 12 }, { "inverted", false } }), nullptr); // sound
    mappings.appendChild (map ({ { "param", "nope" }, { "channel", 1 }, { "cc", 13 }, { "inverted", false } }), nullptr); // unknown parameter
    mappings.appendChild (map ({ { "param", "bar2" }, { "channel", 0 }, { "cc", 13 }, { "inverted", false } }), nullptr); // channel 0
    mappings.appendChild (map ({ { "param", "bar3" }, { "channel", 1 }, { "cc", 64 }, { "inverted", false } }), nullptr); // the pedal
    mappings.appendChild (map ({ { "param", "bar4" }, { "channel", 1 }, { "cc", 128 }, { "inverted", false } }), nullptr); // out of range
    mappings.appendChild (map ({ { "param", "bar5" }, { "channel", "1" }, { "cc", 14 }, { "inverted", false } }), nullptr); // wrong type
    mappings.appendChild (map ({ { "param", "bar6" }, { "channel", 1.5 }, { "cc", 14 }, { "inverted", false } }), nullptr); // not whole
    mappings.appendChild (map ({ { "param", "bar7" }, { "channel", 1 }, { "cc", 12 }, { "inverted", false } }), nullptr); // controller taken
    mappings.appendChild (map ({ { "param", "bar1" }, { "channel", 2 }, { "cc", 15 }, { "inverted", false } }), nullptr); // parameter taken
    mappings.appendChild (map ({ { "param", "bar8" }, { "channel", 1 }, { "cc", 16 }, { "inverted", 7 } }), nullptr);     // not a flag
    mappings.appendChild (map ({ { "param", "bar9" }, { "channel", 16 }, { "cc", 0 } }), nullptr);                         // no flag
    mappings.appendChild (juce::ValueTree ("PARAM", { { "id", "volume" }, { "value", 6.0 } }), nullptr);                 // not a mapping
    mappings.appendChild (map ({ { "param", "perc" }, { "channel", 16 }, { "cc", 119 }, { "inverted", 1 } }), nullptr);  // sound
    for (int i = 0; i < 5000; ++i) // an absurd count
        mappings.appendChild (map ({ { "param", "rotary" }, { "channel", 1 }, { "cc", 50 + i } }), nullptr);

    OrganProcessor source;
    test::setParameter (source.apvts, "drive", 0.6f);
    const auto saved = withMappingsTree (source, mappings);
    const auto values = test::parameterValues (source.apvts);

    OrganProcessor restored;
    restored.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (test::parameterValues (restored.apvts), values);

    std::vector<std::pair<int, Mapping>> found;
    for (size_t row = 0; row < Params::count; ++row)
        if (const auto mapping = restored.editorConnection().midiLearn.mappingOf ((Params::Index) row))
            found.push_back ({ (int) row, *mapping });
    const std::vector<std::pair<int, Mapping>> expected { { Params::bar1, { 1, 12, false } }, { Params::perc, { 16, 119, true } } };
    EXPECT_EQ (found, expected);

    // A mapping part that is not a tree of mappings at all, or several of them: values stay.
    for (const auto& odd : { juce::ValueTree (MidiLearnPart::treeType, { { "cc", 12 } }), juce::ValueTree ("MAP") })
    {
        auto state = source.apvts.copyState();
        state.appendChild (odd.createCopy(), nullptr);
        state.appendChild (mappings.createCopy(), nullptr);
        const auto block = test::encode (state);
        OrganProcessor again;
        again.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (test::parameterValues (again.apvts), values);
    }
}

TEST (MidiLearn, AControllerIsHeardNoLaterThanTheBlockItArrivesIn)
{
    // A held chord; controller 12 (16' to the bottom) arrives in the middle of the fourth block.
    // The sound changes from that block's first sample on: the lag from the message to the
    // sound is at most 0 samples, whatever the block size.
    for (const int blockSize : { 32, 128, 512 })
    {
        SCOPED_TRACE (blockSize);
        OrganProcessor mapped, plain;
        mapped.editorConnection().midiLearn.setMapping (Params::bar1, Mapping { 1, 12, false });
        for (auto* processor : { &mapped, &plain })
            processor->prepareToPlay (48000.0, blockSize);

        juce::MidiBuffer chord;
        for (const int note : { 48, 60, 64, 67 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        auto withController = chord;
        const int arrival = 3 * blockSize + blockSize / 2;
        withController.addEvent (juce::MidiMessage::controllerEvent (1, 12, 0), arrival);

        const Render moved (mapped, 6 * blockSize, blockSize, withController);
        const Render still (plain, 6 * blockSize, blockSize, chord);

        int firstDifference = -1;
        for (int i = 0; i < 6 * blockSize && firstDifference < 0; ++i)
            if (moved.output.getSample (0, i) != still.output.getSample (0, i))
                firstDifference = i;

        ASSERT_GE (firstDifference, 0) << "the controller changed nothing";
        EXPECT_EQ (firstDifference, 3 * blockSize) << "heard from the start of the block it arrives in";
        std::printf ("controller to sound at %d-sample blocks: %d samples\n", blockSize, firstDifference - arrival);
    }
}
