#include "engine/OrganSynth.h"

OrganSynth::OrganSynth (const Params::LiveValues& liveValues) : live (liveValues)
{
    addSound (new OrganSound());
    for (auto& voice : organVoices)
        voice = static_cast<OrganVoice*> (addVoice (new OrganVoice (live)));

    setNoteStealingEnabled (true);
}

void OrganSynth::prepare (double newRate)
{
    setCurrentPlaybackSampleRate (newRate);
    for (auto* voice : organVoices)
        voice->setCurrentPlaybackSampleRate (newRate);
}

void OrganSynth::reset()
{
    // Every voice stops without a tail and the sustain and sostenuto pedals are let go. Called
    // by the host between blocks, never while one renders.
    allNotesOff (0, false);
}

void OrganSynth::setKernels (const SimdKernels::Kernels& kernelsToUse) noexcept
{
    kernels = &kernelsToUse;
    for (auto* voice : organVoices)
        voice->setKernels (kernelsToUse);
}

void OrganSynth::process (StageBlock& block)
{
    voicesRendered = false;

    // Without a usable rate the voices are silent anyway; the framework asserts on a zero one.
    if (isUsableSampleRate (getSampleRate()))
        renderNextBlock (block.buffer, block.midi, 0, block.buffer.getNumSamples());

    block.silent = block.silent && ! voicesRendered;
}

void OrganSynth::renderVoices (juce::AudioBuffer<float>& buffer, int startSample, int numSamples)
{
    // Voices in the synthesiser's order, so each sample sums them as voice after voice would.
    int count = 0;
    for (auto* voice : organVoices)
        if (voice->isSounding())
        {
            soundingVoices[(size_t) count] = voice;
            soundingStates[(size_t) count] = &voice->getState();
            ++count;
        }

    if (count == 0)
        return;

    const auto constants = VoiceConstants::derive (Params::Snapshot::read (live), rate.at (getSampleRate()));

    const int numChannels = buffer.getNumChannels();
    auto* left = numChannels > 0 ? buffer.getWritePointer (0, startSample) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    kernels->renderVoices (soundingStates.data(), count, constants, left, right, numSamples);
    voicesRendered = voicesRendered || numSamples > 0;

    for (int i = 0; i < count; ++i)
        soundingVoices[(size_t) i]->freeIfSilent();
}
