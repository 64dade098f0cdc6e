#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

#include <cmath>

// One block on its way through the engine's stages: the synthesiser, the overdrive, the output
// gain. Each stage answers prepare, reset and process (StageBlock&), so the engine's block reads
// as a chain.
struct StageBlock
{
    juce::AudioBuffer<float>& buffer;
    const juce::MidiBuffer& midi; // the block's events, positions within the block
    int numOutputChannels;        // the host's output channels among the buffer's
    bool silent;                  // every sample is 0 and stays 0 through the stages so far
};

// Gain changes ramp linearly over 20 ms: floor (0.02 x rate) samples, none without a usable rate.
// Long enough that a jump of drive or volume makes no click, short enough to follow a hand.
inline int gainRampLength (double sampleRate)
{
    constexpr double rampSeconds = 0.02;

    if (! std::isfinite (sampleRate) || sampleRate <= 0.0)
        return 0;

    return (int) std::floor (rampSeconds * sampleRate);
}
