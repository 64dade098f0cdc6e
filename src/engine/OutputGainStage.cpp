/*
 * Turns the live decibel value into a target gain each block and multiplies it into the first
 * numOutputChannels channels. A settled gain is applied in one pass per channel, and a moving gain
 * takes one ramp step per sample frame.
 */
#include "engine/OutputGainStage.h"

void OutputGainStage::prepare (double sampleRate)
{
    gain.reset (gainRampLength (sampleRate)); // the new ramp length, and the gain at its target
}

void OutputGainStage::reset()
{
    gain.setCurrentAndTargetValue (gain.getTargetValue());
}

void OutputGainStage::process (StageBlock& block)
{
    // For example, -10 dB gives a gain of about 0.316.
    gain.setTargetValue (juce::Decibels::decibelsToGain (volume.load (std::memory_order_relaxed)));

    auto& buffer = block.buffer;
    const int numSamples = buffer.getNumSamples();
    const int numChannels = juce::jmin (block.numOutputChannels, buffer.getNumChannels());

    if (! gain.isSmoothing())
    {
        // Zero times any gain is zero, so a silent block is left untouched.
        if (! block.silent)
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.applyGain (channel, 0, numSamples, gain.getTargetValue());
        return;
    }

    auto* const* channels = buffer.getArrayOfWritePointers();
    // The ramp advances even through silent blocks, so its 20 ms length never depends on the
    // audio.
    for (int i = 0; i < numSamples; ++i)
    {
        const float step = gain.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= step;
    }
}
