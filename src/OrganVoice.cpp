/*
 * Holds one organ voice's state and the helpers the synthesiser's grouped path shares. startNote
 * and stopNote set the state, the kernels advance it, and a voice is freed once its release level
 * falls to the silence threshold. renderNextBlock renders the voice alone through the same kernel,
 * with a count of one.
 */
#include "OrganVoice.h"

#include "OrganDesign.h"

#include <cmath>

// NaN fails the comparison, so zero, negative, NaN and infinite rates are all rejected.
bool isUsableSampleRate (double sampleRate) noexcept
{
    return sampleRate > 0.0 && std::isfinite (sampleRate);
}

VoiceSettings readVoiceSettings (const VoiceParameters& parameters, double sampleRate) noexcept
{
    VoiceSettings settings;
    for (size_t k = 0; k < settings.bars.size(); ++k)
        settings.bars[k] = parameters.bars[k]->load (std::memory_order_relaxed);

    settings.perc = parameters.perc->load (std::memory_order_relaxed);
    settings.vibrato = parameters.vibrato->load (std::memory_order_relaxed);
    settings.rotary = parameters.rotary->load (std::memory_order_relaxed);
    settings.sampleRate = sampleRate;
    return settings;
}

OrganVoice::OrganVoice (const VoiceParameters& parameters) : params (parameters) {}

bool OrganVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<OrganSound*> (sound) != nullptr;
}

void OrganVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    state.velocityGain = OrganDesign::velocityGain (velocity);
    // Note 69 gives 440 Hz; note 60 gives about 261.63 Hz.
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
    // With tail-off only the key is released and the kernels decay releaseLevel; otherwise the
    // voice is silenced and freed at once.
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
    return state.releaseLevel > OrganDesign::silenceThreshold;
}

void OrganVoice::freeIfSilent()
{
    if (! isSounding())
        clearCurrentNote();
}

void OrganVoice::renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples)
{
    if (! isSounding() || ! isUsableSampleRate (getSampleRate()))
        return;

    const auto settings = readVoiceSettings (params, getSampleRate());

    const int numChannels = outputBuffer.getNumChannels();
    auto* left = numChannels > 0 ? outputBuffer.getWritePointer (0, startSample) : nullptr;
    auto* right = numChannels > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    VoiceState* self[] { &state };
    kernels->renderVoices (self, 1, settings, left, right, numSamples);

    freeIfSilent();
}
