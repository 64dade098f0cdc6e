#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <utility>
#include <vector>

namespace test
{
    // Plays prepared processors block by block in turn, each with its own events at absolute
    // sample positions, as a host plays tracks. Every block starts cleared, as a host's does; the
    // last one is shorter when the length is not a whole number of blocks.
    inline std::vector<juce::AudioBuffer<float>> renderInBlocks (const std::vector<juce::AudioProcessor*>& processors,
                                                                 const std::vector<juce::MidiBuffer>& events,
                                                                 int numSamples, int blockSize, int numChannels = 2)
    {
        jassert (events.size() == processors.size());
        std::vector<juce::AudioBuffer<float>> outputs (processors.size(), juce::AudioBuffer<float> (numChannels, numSamples));
        juce::AudioBuffer<float> block (numChannels, blockSize);
        juce::MidiBuffer midi;

        for (int start = 0; start < numSamples; start += blockSize)
        {
            const int length = juce::jmin (blockSize, numSamples - start);
            block.setSize (numChannels, length, false, false, true);
            for (size_t p = 0; p < processors.size(); ++p)
            {
                midi.clear();
                midi.addEvents (events[p], start, length, -start);
                block.clear();
                processors[p]->processBlock (block, midi);
                for (int ch = 0; ch < numChannels; ++ch)
                    outputs[p].copyFrom (ch, start, block, ch, 0, length);
            }
        }
        return outputs;
    }

    // One processor's performance.
    inline juce::AudioBuffer<float> renderInBlocks (juce::AudioProcessor& processor, const juce::MidiBuffer& events,
                                                    int numSamples, int blockSize, int numChannels = 2)
    {
        return std::move (renderInBlocks ({ &processor }, { events }, numSamples, blockSize, numChannels)[0]);
    }
}
