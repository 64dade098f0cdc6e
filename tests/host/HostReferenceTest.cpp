// The hosted bundle against the straightforward reference organ: through the VST3 boundary, with
// notes, stealing, the sustain pedal, program changes and host automation, the plug-in's output
// stays within 1e-6 of the reference's.
#include "engine/ParameterTable.h"
#include "PluginHost.h"
#include "ReferenceOrgan.h"

#include <gtest/gtest.h>

#include <array>
#include <atomic>
#include <cmath>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;

    // The reference reads the values the plug-in holds, taken from its saved state.
    class ReferenceFollowingPlugin
    {
    public:
        ReferenceFollowingPlugin()
        {
            for (size_t i = 0; i < values.size(); ++i)
                parameters.values[i] = &values[i];
        }

        void copyValuesFrom (juce::AudioPluginInstance& plugin)
        {
            // The host wraps the plug-in's own state (its component state) in XML, in base64.
            juce::MemoryBlock hostState, state;
            plugin.getStateInformation (hostState);
            const auto xml = juce::AudioProcessor::getXmlFromBinary (hostState.getData(), (int) hostState.getSize());
            ASSERT_NE (xml, nullptr);
            ASSERT_NE (xml->getChildByName ("IComponent"), nullptr);
            ASSERT_TRUE (state.fromBase64Encoding (xml->getChildByName ("IComponent")->getAllSubText()));
            const auto tree = juce::ValueTree::readFromData (state.getData(), state.getSize());

            int copied = 0;
            for (const auto& child : tree)
                if (const auto index = Params::indexOf (child["id"].toString().toRawUTF8()); index < Params::count)
                {
                    values[index] = (float) (double) child["value"];
                    ++copied;
                }
            ASSERT_EQ (copied, (int) Params::count);
        }

        std::array<std::atomic<float>, Params::count> values {};
        reference::Parameters parameters;
    };

    juce::AudioProcessorParameter* parameterNamed (juce::AudioPluginInstance& plugin, const juce::String& name)
    {
        for (auto* parameter : plugin.getParameters())
            if (parameter->getName (64) == name)
                return parameter;
        return nullptr;
    }
}

TEST (HostedSound, MatchesTheReferenceOrganWithinOneMillionth)
{
    const auto bundle = rir::host::bundleFor (juce::File (RUV_VST3_BINARY));
    rir::host::PluginHost host;
    juce::String error;
    auto plugin = host.load (bundle, sampleRate, blockSize, error);
    ASSERT_NE (plugin, nullptr) << error;

    ReferenceFollowingPlugin follower;
    follower.copyValuesFrom (*plugin);
    reference::Organ organ (follower.parameters);

    plugin->prepareToPlay (sampleRate, blockSize);
    organ.prepare (sampleRate);

    auto* drive = parameterNamed (*plugin, "Drive");
    auto* rotary = parameterNamed (*plugin, "Rotary");
    ASSERT_NE (drive, nullptr);
    ASSERT_NE (rotary, nullptr);

    juce::AudioBuffer<float> hosted (2, blockSize), expected (2, blockSize);
    juce::MidiBuffer midi;
    double largest = 0.0;
    float loudest = 0.0f;

    for (int block = 0; block < 400; ++block) // about 4.3 s
    {
        midi.clear();
        if (block == 1)
            for (int i = 0; i < 10; ++i) // ten keys for eight voices: two steal
                midi.addEvent (juce::MidiMessage::noteOn (1, 40 + 3 * i, (juce::uint8) (60 + 6 * i)), 37 * i);
        // VST3 carries controllers as parameter changes, which JUCE's host and client deliver at the
        // start of the block: the pedal moves at block starts here.
        if (block == 60)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 127), 0);
        if (block == 70)
            for (int i = 0; i < 10; ++i)
                midi.addEvent (juce::MidiMessage::noteOff (1, 40 + 3 * i), 11 * i);
        if (block == 150)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, 0), 0);
        if (block == 160)
            for (int i = 0; i < 4; ++i)
                midi.addEvent (juce::MidiMessage::noteOn (1, 60 + 4 * i, (juce::uint8) 100), 200 + i);
        if (block == 330)
            midi.addEvent (juce::MidiMessage::allNotesOff (1), 0);

        // Programs and automation between blocks, as a host sends them.
        if (block == 120) plugin->setCurrentProgram (2);
        if (block == 200) drive->setValueNotifyingHost (0.9f);
        if (block == 240) rotary->setValueNotifyingHost (1.0f);
        if (block == 280) plugin->setCurrentProgram (3);
        if (block == 120 || block == 200 || block == 240 || block == 280)
            follower.copyValuesFrom (*plugin);

        organ.process (expected, midi, 2);
        plugin->processBlock (hosted, midi); // the host leaves the plug-in's MIDI output in midi

        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < blockSize; ++i)
            {
                largest = std::max (largest, (double) std::abs (hosted.getSample (ch, i) - expected.getSample (ch, i)));
                loudest = std::max (loudest, std::abs (expected.getSample (ch, i)));
            }
    }

    EXPECT_GT (loudest, 0.1f); // the comparison heard the organ
    EXPECT_LE (largest, 1e-6);
}
