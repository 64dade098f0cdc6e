#pragma once

#include "OrganDesign.h"

#include <array>

// Everything one sounding key carries from sample to sample: oscillator phases and envelopes.
// A plain record, so the batched renderer can read and write many voices at once.
struct VoiceState
{
    static constexpr int numPartials = OrganDesign::numPartials;

    std::array<double, numPartials> partialPhase {}; // cycles; one cycle is subtracted at 1
    double frequency = 440.0;
    double vibratoPhase = 0.0;
    double panPhase = 0.0;
    float velocityGain = 1.0f;
    float percussionEnv = 0.0f;
    float releaseLevel = 0.0f; // also tells whether the voice still sounds
    float attackLevel = 0.0f;
    bool keyDown = false;
};

// The parameter values one render call reads, shared by every voice it renders.
struct VoiceSettings
{
    std::array<float, VoiceState::numPartials> bars {};
    float perc = 0.0f;
    float vibrato = 0.0f;
    float rotary = 0.0f;
    double sampleRate = 0.0;
};
