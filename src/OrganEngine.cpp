#include "OrganEngine.h"

#include <cmath>

namespace
{
    constexpr double rampSeconds = 0.02;

    int rampLengthFor (double sampleRate)
    {
        if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
            return 0;

        return (int) std::floor (rampSeconds * sampleRate);
    }
}

OrganEngine::OrganEngine (const EngineParameters& engineParameters)
    : parameters (engineParameters),
      synth (parameters.voices)
{
}

void OrganEngine::setKernels (const SimdKernels::Kernels& kernels) noexcept
{
    synth.setKernels (kernels);
    overdrive.setKernels (kernels);
}

void OrganEngine::prepare (double sampleRate)
{
    synth.setCurrentPlaybackSampleRate (sampleRate);
    for (int i = 0; i < synth.getNumVoices(); ++i)
        synth.getVoice (i)->setCurrentPlaybackSampleRate (sampleRate);

    const int ramp = rampLengthFor (sampleRate);
    overdrive.prepare (ramp);
    outputGain.reset (ramp);
}

void OrganEngine::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numOutputChannels)
{
    juce::ScopedNoDenormals noDenormals;

    const int numSamples = buffer.getNumSamples();
    buffer.clear();

    synth.takeVoicesRendered();
    synth.renderNextBlock (buffer, midi, 0, numSamples);
    const bool voicesSilent = ! synth.takeVoicesRendered();

    const bool overdriveSilent = overdrive.process (buffer, parameters.drive->load (std::memory_order_relaxed));
    const bool silent = voicesSilent && overdriveSilent;

    applyOutputVolume (buffer, juce::jmin (numOutputChannels, buffer.getNumChannels()), silent);

    peak = (silent || buffer.getNumChannels() == 0) ? 0.0f : buffer.getMagnitude (0, numSamples);
}

void OrganEngine::applyOutputVolume (juce::AudioBuffer<float>& buffer, int numChannels, bool silent)
{
    outputGain.setTargetValue (juce::Decibels::decibelsToGain (parameters.volume->load (std::memory_order_relaxed)));

    const int numSamples = buffer.getNumSamples();

    if (! outputGain.isSmoothing())
    {
        if (! silent)
            for (int channel = 0; channel < numChannels; ++channel)
                buffer.applyGain (channel, 0, numSamples, outputGain.getTargetValue());
        return;
    }

    // One gain step per sample frame, shared by all channels; the ramp advances through
    // silence too.
    auto* const* channels = buffer.getArrayOfWritePointers();
    for (int i = 0; i < numSamples; ++i)
    {
        const float gain = outputGain.getNextValue();
        for (int channel = 0; channel < numChannels; ++channel)
            channels[channel][i] *= gain;
    }
}
