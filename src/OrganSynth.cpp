/*
 * Extends the stealing synthesiser so that all sounding voices in each span between MIDI events
 * render in one kernel call, not one by one. render clears a flag, lets the framework split the
 * block and reports whether any span rendered.
 */
#include "OrganSynth.h"

OrganSynth::OrganSynth (const VoiceParameters& voiceParameters) : parameters (voiceParameters)
{
    addSound (new OrganSound());
    // The cast holds because every voice added here is an OrganVoice; the typed pointers avoid
    // casting per block.
    for (auto& voice : organVoices)
        voice = static_cast<OrganVoice*> (addVoice (new OrganVoice (parameters)));

    setNoteStealingEnabled (true);
}

void OrganSynth::prepare (double rate)
{
    setCurrentPlaybackSampleRate (rate);
    for (auto* voice : organVoices)
        voice->setCurrentPlaybackSampleRate (rate);
}

void OrganSynth::setKernels (const SimdKernels::Kernels& kernelsToUse) noexcept
{
    kernels = &kernelsToUse;
    for (auto* voice : organVoices)
        voice->setKernels (kernelsToUse);
}

bool OrganSynth::render (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi)
{
    // renderVoices sets this flag during renderNextBlock, so it must be cleared before each block.
    voicesRendered = false;

    // Without a usable rate the voices are silent anyway; the framework asserts on a zero one.
    if (isUsableSampleRate (getSampleRate()))
        renderNextBlock (buffer, midi, 0, buffer.getNumSamples());

    return voicesRendered;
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

    // Parameters are read once per span and shared by every voice in it.
    const auto settings = readVoiceSettings (parameters, getSampleRate());

    const int numChannels = buffer.getNumChannels();
    // The pointers start at startSample because the kernel writes from index 0.
    auto* left = numChannels > 0 ? buffer.getWritePointer (0, startSample) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    kernels->renderVoices (soundingStates.data(), count, settings, left, right, numSamples);
    voicesRendered = voicesRendered || numSamples > 0;

    // Voices whose release fell below the threshold while the kernel advanced them are freed here.
    for (int i = 0; i < count; ++i)
        soundingVoices[(size_t) i]->freeIfSilent();
}
