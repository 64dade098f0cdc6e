#pragma once

#include "engine/StageBlock.h"

#include <atomic>

// The master volume: the live volume value (decibels) as a gain on the host's output
// channels, ramped over 20 ms when it moves.
class OutputGainStage
{
public:
    explicit OutputGainStage (const std::atomic<float>& volumeDecibels) : volume (volumeDecibels) {}

    // Sets the ramp length for the rate and jumps to the current target.
    void prepare (double sampleRate);

    // Ends a ramp in progress at its target.
    void reset();

    // One gain step per sample frame, shared by every output channel; a ramp advances through
    // silence too, and a silent block stays silent.
    void process (StageBlock& block);

private:
    const std::atomic<float>& volume;
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> gain { 1.0f };
};
