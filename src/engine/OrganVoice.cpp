/*
 * Derives the constants the kernels read and implements the framework voice. Start resets the
 * state, and stop either lifts the key for a release or silences the voice at once. A voice
 * rendered alone reads a parameter snapshot and hands its single state to the kernels. Any render
 * frees the voice once releaseLevel falls to the silence threshold.
 */
#include "engine/OrganVoice.h"

#include "engine/OrganDesign.h"

#include <cmath>

bool isUsableSampleRate (double sampleRate) noexcept
{
    // Rejects zero, negative, NaN and infinite rates.
    return sampleRate > 0.0 && std::isfinite (sampleRate);
}

namespace
{
    float onePoleCoefficient (double seconds, double sampleRate)
    {
        // For example, a 0.004 s attack at 48000 Hz gives exp (-1 / 192), about 0.9948 per sample.
        return (float) std::exp (-1.0 / (seconds * sampleRate));
    }
}

RateConstants RateConstants::of (double sampleRate) noexcept
{
    using namespace OrganDesign;
    return { sampleRate, onePoleCoefficient (percussionSeconds, sampleRate), onePoleCoefficient (releaseSeconds, sampleRate),
             onePoleCoefficient (attackSeconds, sampleRate) };
}

VoiceConstants VoiceConstants::derive (const Params::Snapshot& parameters, const RateConstants& rate) noexcept
{
    using namespace OrganDesign;
    const double sampleRate = rate.sampleRate;

    VoiceConstants c {};
    for (int k = 0; k < numPartials; ++k)
    {
        c.bars[k] = parameters.drawbar ((size_t) k);
        // Percussive partials are always rendered, because the percussion envelope can make them
        // sound with their drawbar at 0.
        c.sounds[k] = isPercussive (k) || c.bars[k] > partialThreshold;
    }
    c.perc = parameters[Params::perc];
    c.sampleRate = sampleRate;
    c.vibratoIncrement = vibratoRateHz / sampleRate;
    // Rotary 0.4 gives 0.5 + 6.5 x 0.4 = 3.1 Hz.
    const double rotaryHz = rotarySlowestHz + (rotaryFastestHz - rotarySlowestHz) * parameters[Params::rotary];
    c.panIncrement = rotaryHz / sampleRate;
    c.vibratoDepth = vibratoDepthOctaves * parameters[Params::vibrato];
    c.percussionCoefficient = rate.percussionCoefficient;
    c.releaseCoefficient = rate.releaseCoefficient;
    c.attackCoefficient = rate.attackCoefficient;
    return c;
}

OrganVoice::OrganVoice (const Params::LiveValues& liveValues) : live (liveValues) {}

bool OrganVoice::canPlaySound (juce::SynthesiserSound* sound)
{
    return dynamic_cast<OrganSound*> (sound) != nullptr;
}

void OrganVoice::startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int)
{
    state.velocityGain = OrganDesign::velocityGain (velocity);
    // Note 60 gives 440 x 2^(-9/12), about 261.63 Hz.
    state.frequency = OrganDesign::a4Hz * std::pow (2.0, (midiNoteNumber - OrganDesign::a4Note) / 12.0);

    state.partialPhase.fill (0.0);
    state.vibratoPhase = 0.0;
    state.panPhase = 0.0;
    state.attackLevel = 0.0f;

    state.keyDown = true;
    state.percussionEnv = 1.0f;
    // A release level of 1 makes isSounding true, so the voice renders from its first block.
    state.releaseLevel = 1.0f;
}

void OrganVoice::stopNote (float, bool allowTailOff)
{
    // With a tail-off the key only lifts, and the voice stays taken until freeIfSilent finds its
    // level below the threshold.
    if (allowTailOff)
    {
        state.keyDown = false;
        return;
    }

    // A zero level makes isSounding false at once, so nothing more renders.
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

    const auto constants = VoiceConstants::derive (Params::Snapshot::read (live), rate.at (getSampleRate()));

    const int numChannels = outputBuffer.getNumChannels();
    auto* left = numChannels > 0 ? outputBuffer.getWritePointer (0, startSample) : nullptr;
    auto* right = numChannels > 1 ? outputBuffer.getWritePointer (1, startSample) : nullptr;

    // The batch interface takes an array of states, so the one voice passes as a batch of one.
    VoiceState* self[] { &state };
    kernels->renderVoices (self, 1, constants, left, right, numSamples);

    freeIfSilent();
}
