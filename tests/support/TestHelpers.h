#pragma once

#include "AudioChecks.h"
#include "RenderInBlocks.h"
#include "plugin/PluginProcessor.h"

#include <map>

namespace test
{
    // Every parameter's value in its own range, keyed by ID.
    inline std::map<juce::String, float> parameterValues (juce::AudioProcessorValueTreeState& apvts)
    {
        std::map<juce::String, float> values;
        for (auto* parameter : apvts.processor.getParameters())
            if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter))
                values[ranged->getParameterID()] = ranged->convertFrom0to1 (ranged->getValue());
        return values;
    }

    inline void setParameter (juce::AudioProcessorValueTreeState& apvts, const juce::String& id, float value)
    {
        auto* parameter = apvts.getParameter (id);
        parameter->setValueNotifyingHost (parameter->convertTo0to1 (value));
    }

    inline juce::MemoryBlock saveState (juce::AudioProcessor& processor)
    {
        juce::MemoryBlock block;
        processor.getStateInformation (block);
        return block;
    }

    // A parameter's value as the saved state holds it.
    inline double savedValue (const juce::MemoryBlock& state, const juce::String& id)
    {
        return juce::ValueTree::readFromData (state.getData(), state.getSize()).getChildWithProperty ("id", id)["value"];
    }

    inline juce::MemoryBlock encode (const juce::ValueTree& tree)
    {
        juce::MemoryBlock block;
        juce::MemoryOutputStream stream (block, false);
        tree.writeToStream (stream);
        return block;
    }

    // Renders blocks of the given size into a stereo signal, with the MIDI events placed at
    // absolute sample positions.
    struct Render
    {
        juce::AudioBuffer<float> output;

        Render (juce::AudioProcessor& processor, int totalSamples, int blockSize,
                const juce::MidiBuffer& events = {}, int numChannels = 2)
            : output (renderInBlocks (processor, events, totalSamples, blockSize, numChannels))
        {
        }
    };
}
