/*
 * Runs the engine in three stages. The voices render into a cleared buffer, then the overdrive and
 * the output gain process it in place, and the block's peak is kept for metering.
 */
#include "OrganEngine.h"

// Drawbar rows are taken as consecutive entries starting at Params::bar1.
EngineParameters EngineParameters::fromTable (const std::array<std::atomic<float>*, Params::count>& live)
{
    EngineParameters parameters;
    for (size_t i = 0; i < Params::numDrawbars; ++i)
        parameters.voices.bars[i] = live[Params::bar1 + i];

    parameters.voices.perc = live[Params::perc];
    parameters.voices.vibrato = live[Params::vibrato];
    parameters.voices.rotary = live[Params::rotary];
    parameters.drive = live[Params::drive];
    parameters.volume = live[Params::volume];
    return parameters;
}

// The stages bind to the member copy of the parameters, which is declared first and so built
// before them.
OrganEngine::OrganEngine (const EngineParameters& engineParameters)
    : parameters (engineParameters),
      synth (parameters.voices),
      overdrive (*parameters.drive),
      outputGain (*parameters.volume)
{
}

void OrganEngine::setKernels (const SimdKernels::Kernels& kernels) noexcept
{
    synth.setKernels (kernels);
    overdrive.setKernels (kernels);
}

void OrganEngine::prepare (double sampleRate)
{
    synth.prepare (sampleRate);
    overdrive.prepare (sampleRate);
    outputGain.prepare (sampleRate);
}

void OrganEngine::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numOutputChannels)
{
    juce::ScopedNoDenormals noDenormals;

    buffer.clear();

    // A block in which no voice rendered is marked silent, and its peak is then reported as 0.
    StageBlock block { buffer, numOutputChannels, ! synth.render (buffer, midi) };
    overdrive.process (block);
    outputGain.process (block);

    peak = (block.silent || buffer.getNumChannels() == 0) ? 0.0f : buffer.getMagnitude (0, buffer.getNumSamples());
}
