// The user's presets through the built bundles: Program Change recalls one in the block it
// arrives in, by every way a host of each format delivers it, and the host's view and the saved
// project follow; with the switch off nothing moves. A preset recalled in one format plays as in
// the other.
#include "HostedFormat.h"
#include "PinnedStates.h"
#include "PresetFolder.h"

#include <gtest/gtest.h>

namespace
{
    using test::HostedFormat;

    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 256;

    // Program 5 in the shared folder, written by hand as a user may copy one in: 16' pushed in, the
    // 8' and 4' out, louder.
    void writeProgram5 (const PresetFolder& folder)
    {
        folder.file ("Slow Ballad.ruvpreset").replaceWithText (
            "{ \"format\": \"RUV AZOZU preset\", \"version\": 1, \"name\": \"Slow Ballad\", \"program\": 5,\n"
            "  \"values\": { \"bar1\": 0.0, \"bar3\": 1.0, \"bar4\": 1.0, \"perc\": 0.0, \"volume\": -3.0 } }\n");
    }

    const juce::StringArray& ids()
    {
        static const juce::StringArray all = pinned::parameterIds();
        return all;
    }

    // The project saved with Program Change switched on, or the defaults as saved without it.
    juce::MemoryBlock projectWithSwitch (const HostedFormat& format, bool on)
    {
        return pinned::readState ({ pinned::folderOf (format.name).getChildFile (on ? "0.1.0-program-change-on.state"
                                                                                    : "0.1.0-learn-bar1-cc12.state") });
    }

    struct Instance
    {
        Instance (rir::host::PluginHost& host, const HostedFormat& format, const juce::MemoryBlock& project)
        {
            juce::String error;
            plugin = format.load (host, sampleRate, blockSize, error);
            EXPECT_NE (plugin, nullptr) << error;
            if (plugin == nullptr)
                return;
            plugin->setPlayConfigDetails (0, 2, sampleRate, blockSize);
            plugin->prepareToPlay (sampleRate, blockSize);
            plugin->setStateInformation (project.getData(), (int) project.getSize());
        }

        ~Instance()
        {
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        juce::AudioBuffer<float> play (juce::MidiBuffer midi)
        {
            juce::AudioBuffer<float> block (2, blockSize);
            block.clear();
            plugin->processBlock (block, midi);
            return block;
        }

        float shown (const HostedFormat& format, const juce::String& id)
        {
            return format.parameters (*plugin, { id })[0]->getValue();
        }

        std::unique_ptr<juce::AudioPluginInstance> plugin;
    };

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float largest = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                largest = std::max (largest, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return largest;
    }

    // The ways a host hands over Program Change 4: as the message itself, and (VST3) through the
    // plug-in's MIDI mapping, which JUCE 7's VST3 client delivers as controller 127.
    struct Way
    {
        const HostedFormat* format;
        const char* name;
        juce::MidiMessage message;
    };

    std::vector<Way> ways()
    {
        std::vector<Way> all;
        for (const auto* format : HostedFormat::all())
        {
            all.push_back ({ format, "ProgramChange", juce::MidiMessage::programChange (3, 4) });
            if (format->isVst3())
                all.push_back ({ format, "MidiMapping", juce::MidiMessage::controllerEvent (3, 127, 4) });
        }
        return all;
    }

    class HostedProgramChange : public ::testing::TestWithParam<Way> {};
    std::string wayName (const ::testing::TestParamInfo<Way>& info) { return std::string (info.param.format->name) + "_" + info.param.name; }
}

INSTANTIATE_TEST_SUITE_P (Ways, HostedProgramChange, ::testing::ValuesIn (ways()), wayName);

TEST_P (HostedProgramChange, RecallsTheProgramInItsOwnBlockAndTheHostAndProjectFollow)
{
    const auto& [format, name, message] = GetParam();
    PresetFolder folder;
    writeProgram5 (folder);
    rir::host::PluginHost host;

    for (const bool on : { true, false })
    {
        SCOPED_TRACE (on ? "switched on" : "switched off (the control)");
        Instance recalling (host, *format, projectWithSwitch (*format, on)), steady (host, *format, projectWithSwitch (*format, on));
        ASSERT_TRUE (recalling.plugin != nullptr && steady.plugin != nullptr);

        juce::MidiBuffer chord;
        for (const int note : { 48, 55, 64 })
            chord.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        for (int i = 0; i < 4; ++i)
        {
            recalling.play (chord);
            steady.play (chord);
            chord.clear();
        }

        juce::MidiBuffer recall;
        recall.addEvent (message, 0);
        const auto moved = recalling.play (recall);
        const auto kept = steady.play ({});
        if (on)
            EXPECT_GT (largestDifference (moved, kept), 1.0e-3f) << "the sound did not change in the block of the message";
        else
            EXPECT_LE (largestDifference (moved, kept), 1.0e-6f);

        // The host hears of it from the plug-in's message thread, an LV2 host with the blocks after.
        for (int i = 0; i < 5; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
            recalling.play ({});
        }
        const float bar1 = recalling.shown (*format, "bar1");
        EXPECT_NEAR (bar1, on ? 0.0f : 0.9f, 1.0e-4f);

        juce::MemoryBlock saved;
        recalling.plugin->getStateInformation (saved);
        const auto values = pinned::valuesIn (pinned::ownState (saved));
        EXPECT_NEAR (values.at ("bar1"), on ? 0.0f : 0.9f, 1.0e-6f);
        EXPECT_NEAR (values.at ("volume"), on ? -3.0f : -10.0f, 1.0e-4f);
        EXPECT_NEAR (values.at ("bar2"), 0.0f, 1.0e-6f) << "a value the preset does not hold moved";
    }
}

// A number no preset has does nothing, in any format.
TEST (HostedProgramChangeNumbers, ANumberWithNoPresetDoesNothing)
{
    PresetFolder folder;
    writeProgram5 (folder);
    rir::host::PluginHost host;
    for (const auto* format : HostedFormat::all())
    {
        SCOPED_TRACE (format->name);
        Instance recalling (host, *format, projectWithSwitch (*format, true)), steady (host, *format, projectWithSwitch (*format, true));
        ASSERT_TRUE (recalling.plugin != nullptr && steady.plugin != nullptr);
        juce::MidiBuffer chord;
        chord.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
        recalling.play (chord);
        steady.play (chord);
        juce::MidiBuffer unknown;
        unknown.addEvent (juce::MidiMessage::programChange (1, 77), 0);
        EXPECT_LE (largestDifference (recalling.play (unknown), steady.play ({})), 1.0e-6f);
    }
}

#if JUCE_PLUGINHOST_LV2
// The framework's LV2 client builds, restores and deletes the organ on the host's thread while
// its own message thread forwards moves to the host every 30 ms and flushes the parameter tree:
// instances restored and deleted at every phase of those timers, with moves pending, leave the
// host standing (a timer firing into a part being destroyed ends the process).
TEST (HostedPresets, Lv2InstancesRestoredAndDeletedWhileTheirTimersRunLeaveTheHostStanding)
{
    PresetFolder folder;
    writeProgram5 (folder);
    rir::host::PluginHost host;
    const auto project = projectWithSwitch (HostedFormat::lv2(), true);

    for (int round = 0; round < 48; ++round)
    {
        Instance instance (host, HostedFormat::lv2(), project);
        ASSERT_NE (instance.plugin, nullptr);
        juce::MidiBuffer recall;
        recall.addEvent (juce::MidiMessage::programChange (1, round % 2 == 0 ? 4 : 0), 0);
        instance.play (recall);
        juce::Thread::sleep (round % 37);
        instance.plugin->setStateInformation (project.getData(), (int) project.getSize());
        instance.play (recall);
        juce::Thread::sleep ((round * 7) % 41);
    }
}

// The same preset recalled in the VST3 and in the LV2 plays the same samples afterwards.
TEST (HostedPresets, AProgramRecalledInOneFormatPlaysAsInTheOther)
{
    PresetFolder folder;
    writeProgram5 (folder);
    rir::host::PluginHost host;

    std::vector<juce::AudioBuffer<float>> renders;
    for (const auto* format : HostedFormat::all())
    {
        Instance instance (host, *format, projectWithSwitch (*format, true));
        ASSERT_NE (instance.plugin, nullptr);
        // The program recalled with the chord's first block, played from there on.
        renders.emplace_back (2, 8 * blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, 4), 0);
        for (const int note : { 48, 55, 64, 72 })
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
        for (int i = 0; i < 8; ++i)
        {
            const auto block = instance.play (midi);
            midi.clear();
            for (int ch = 0; ch < 2; ++ch)
                renders.back().copyFrom (ch, i * blockSize, block, ch, 0, blockSize);
        }
    }
    ASSERT_EQ (renders.size(), 2u);
    EXPECT_GT (renders[0].getMagnitude (0, renders[0].getNumSamples()), 0.05f);
    EXPECT_LE (largestDifference (renders[0], renders[1]), 1.0e-6f);

    // Control: the same chord without the recall plays otherwise.
    Instance unrecalled (host, HostedFormat::vst3(), projectWithSwitch (HostedFormat::vst3(), true));
    ASSERT_NE (unrecalled.plugin, nullptr);
    juce::MidiBuffer chord;
    for (const int note : { 48, 55, 64, 72 })
        chord.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);
    EXPECT_GT (largestDifference (unrecalled.play (chord), [&] { juce::AudioBuffer<float> first (2, blockSize);
                                                                 first.copyFrom (0, 0, renders[0], 0, 0, blockSize);
                                                                 first.copyFrom (1, 0, renders[0], 1, 0, blockSize);
                                                                 return first; }()), 1.0e-3f);
}
#endif
