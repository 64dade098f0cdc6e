#pragma once

#include "engine/ParameterSnapshot.h"
#include "engine/SimdKernels.h"
#include "engine/VoiceState.h"

#include <juce_audio_basics/juce_audio_basics.h>

// Whether a rate can drive the oscillators and envelopes; with any other nothing renders.
bool isUsableSampleRate (double sampleRate) noexcept;

// The organ's only sound: it plays every note on every channel.
class OrganSound : public juce::SynthesiserSound
{
public:
    ~OrganSound() override = default;

    bool appliesToNote (int) override    { return true; }
    bool appliesToChannel (int) override { return true; }
};

// One key: nine drawbar sine partials with percussion, vibrato, a rotating pan and
// attack/release envelopes, added into the block's buffer. The organ's synthesiser renders all
// its sounding voices together (OrganSynth); rendered alone by a plain synthesiser, a voice reads
// the live values itself and takes the same kernels.
class OrganVoice : public juce::SynthesiserVoice
{
public:
    static constexpr int numPartials = VoiceState::numPartials;

    explicit OrganVoice (const Params::LiveValues& live);
    ~OrganVoice() override = default;

    bool canPlaySound (juce::SynthesiserSound* sound) override;
    void startNote (int midiNoteNumber, float velocity, juce::SynthesiserSound*, int currentPitchWheelPosition) override;
    void stopNote (float velocity, bool allowTailOff) override;
    void pitchWheelMoved (int) override {}
    void controllerMoved (int, int) override {}

    using juce::SynthesiserVoice::renderNextBlock;
    void renderNextBlock (juce::AudioBuffer<float>& outputBuffer, int startSample, int numSamples) override;

    // Whether the voice has anything left to add; a silent voice costs nothing to render.
    bool isSounding() const noexcept;

    // The kernels the voice renders with when the synthesiser renders it alone.
    void setKernels (const SimdKernels::Kernels& kernelsToUse) noexcept { kernels = &kernelsToUse; }

    // After rendering: a voice whose release has faded out becomes free.
    void freeIfSilent();

    VoiceState& getState() noexcept { return state; }

private:
    const Params::LiveValues& live;
    RateConstants rate; // for the rate the voice last rendered at, alone
    const SimdKernels::Kernels* kernels = &SimdKernels::best();
    VoiceState state;
};
