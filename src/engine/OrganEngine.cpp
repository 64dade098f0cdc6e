/*
 * Runs each block through three stages in a fixed order: the synthesiser adds voices into the
 * cleared buffer, the overdrive shapes it in place, and the output gain scales it. All three share
 * one StageBlock that starts silent and stays silent only while no stage writes, and the block's
 * peak is measured last.
 */
#include "engine/OrganEngine.h"

// live is declared before synth, so the pointer array is copied before the synthesiser binds its
// reference to this member; the two stages take the drive and volume atomics through it.
OrganEngine::OrganEngine (const Params::LiveValues& liveValues)
    : live (liveValues),
      synth (live),
      overdrive (*live[Params::drive]),
      outputGain (*live[Params::volume])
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

void OrganEngine::reset()
{
    synth.reset();
    overdrive.reset();
    outputGain.reset();
    peak = 0.0f;
}

void OrganEngine::process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi, int numOutputChannels)
{
    juce::ScopedNoDenormals noDenormals;

    // The synthesiser adds into the buffer, so it must start at zero.
    buffer.clear();

    StageBlock block { buffer, midi, numOutputChannels, true };
    synth.process (block);
    overdrive.process (block);
    outputGain.process (block);

    // A silent block skips the magnitude scan, since its samples are all zero.
    peak = (block.silent || buffer.getNumChannels() == 0) ? 0.0f : buffer.getMagnitude (0, buffer.getNumSamples());
}
