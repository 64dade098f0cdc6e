#pragma once

#include "engine/OrganDesign.h"
#include "engine/ParameterSnapshot.h"

#include <array>

// Everything one sounding key carries from sample to sample: oscillator phases and envelopes.
// A plain record, so the batched renderer can read and write many voices at once.
struct VoiceState
{
    static constexpr int numPartials = OrganDesign::numPartials;

    std::array<double, numPartials> partialPhase {}; // cycles; one cycle is subtracted at 1
    double frequency = OrganDesign::a4Hz;
    double vibratoPhase = 0.0;
    double panPhase = 0.0;
    float velocityGain = 1.0f;
    float percussionEnv = 0.0f;
    float releaseLevel = 0.0f; // also tells whether the voice still sounds
    float attackLevel = 0.0f;
    bool keyDown = false;
};

// What depends on the sample rate alone: the envelopes' one-pole coefficients (an exponential
// each), computed when the rate changes, not for every render call.
struct RateConstants
{
    double sampleRate = 0.0;
    float percussionCoefficient = 0.0f, releaseCoefficient = 0.0f, attackCoefficient = 0.0f;

    static RateConstants of (double sampleRate) noexcept;

    // These constants for the rate, computed again only when it differs from the last one.
    const RateConstants& at (double rate) noexcept
    {
        if (rate != sampleRate)
            *this = of (rate);
        return *this;
    }
};

// What one render call derives from the parameters and the sample rate, the same for every voice
// it renders: the kernels read nothing else.
struct VoiceConstants
{
    float bars[VoiceState::numPartials];
    bool sounds[VoiceState::numPartials]; // may add something; the others are skipped (their phases still advance)
    float perc;
    double vibratoIncrement, panIncrement, vibratoDepth;
    float percussionCoefficient, releaseCoefficient, attackCoefficient;
    double sampleRate;

    static VoiceConstants derive (const Params::Snapshot& parameters, const RateConstants& rate) noexcept;
};
