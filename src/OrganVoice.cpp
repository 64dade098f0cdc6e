#include "OrganVoice.h"

#include "OrganDesign.h"

#include <cmath>

namespace
{
    constexpr float silenceThreshold = 0.0001f; // release level below which the voice is free
}

OrganVoice::OrganVoice (VoiceParameters& parameters) : params (parameters) {}

bool OrganVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<OrganSound*> (sound) != nullptr;
}

void OrganVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    state.velocityGain = OrganDesign::velocityGain (velocity);
    state.frequency = 440.0 * std::pow (2.0, (midiNoteNumber - 69) / 12.0);

    state.partialPhase.fill (0.0);
    state.vibratoPhase = 0.0;
    state.panPhase = 0.0;
    state.attackLevel = 0.0f;

    state.keyDown = true;
    state.percussionEnv = 1.0f;
    state.releaseLevel = 1.0f;
}

void OrganVoice::stopNote (float, bool allowTailOff)
{
    if (allowTailOff)
    {
        state.keyDown = false;
        return;
    }

    state.releaseLevel = 0.0f;
    clearCurrentNote();
}

bool OrganVoice::isSounding() const noexcept
{
    return state.releaseLevel > silenceThreshold;
}

bool OrganVoice::readSettings (VoiceSettings& settings) const
{
    for (size_t k = 0; k < (size_t) numPartials; ++k)
        settings.bars[k] = params.bars[k]->load (std::memory_order_relaxed);

    settings.perc = params.perc->load (std::memory_order_relaxed);
    settings.vibrato = params.vibrato->load (std::memory_order_relaxed);
    settings.rotary = params.rotary->load (std::memory_order_relaxed);
    settings.sampleRate = getSampleRate();

    return settings.sampleRate > 0.0 && std::isfinite (settings.sampleRate);
}

void OrganVoice::freeIfSilent()
{
    if (! isSounding())
        clearCurrentNote();
}

void OrganVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    VoiceSettings settings;
    if (! isSounding() || ! readSettings (settings))
        return;

    const int numChannels = outputBuffer.getNumChannels();
    auto* left = numChannels > 0 ? outputBuffer.getWritePointer (0, startSample) : nullptr;
    auto* right = numChannels > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    VoiceState* self[] { &state };
    SimdKernels::best().renderVoices (self, 1, settings, left, right, numSamples);

    freeIfSilent();
}
