#include "OrganSynth.h"

OrganSynth::OrganSynth (VoiceParameters& parameters)
{
    addSound (new OrganSound());
    for (auto& voice : organVoices)
        voice = static_cast<OrganVoice*> (addVoice (new OrganVoice (parameters)));

    setNoteStealingEnabled (true);
}

bool OrganSynth::takeVoicesRendered() noexcept
{
    return std::exchange (voicesRendered, false);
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

    VoiceSettings settings;
    if (count == 0 || ! soundingVoices[0]->readSettings (settings))
        return;

    const int numChannels = buffer.getNumChannels();
    auto* left = numChannels > 0 ? buffer.getWritePointer (0, startSample) : nullptr;
    auto* right = numChannels > 1 ? buffer.getWritePointer (1, startSample) : nullptr;

    kernels->renderVoices (soundingStates.data(), count, settings, left, right, numSamples);
    voicesRendered = voicesRendered || numSamples > 0;

    for (int i = 0; i < count; ++i)
        soundingVoices[(size_t) i]->freeIfSilent();
}
