#pragma once

#include "engine/Overdrive.h"
#include "engine/SimdKernels.h"
#include "engine/StageBlock.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>
#include <atomic>

// The overdrive after the voices: a biased, level-compensated tanh with first-order
// antiderivative anti-aliasing, its input gain ramped over 20 ms when the live drive value
// moves. It owns its ramp, its memory (slot 0: channel 0; slot 1: channels 1 and up) and its
// compensation cache.
class OverdriveStage
{
public:
    explicit OverdriveStage (const std::atomic<float>& driveValue) : drive (driveValue) {}

    void setKernels (const SimdKernels::Kernels& kernelsToUse) noexcept { kernels = &kernelsToUse; }

    // Sets the ramp length for the rate, jumps the gain to its target and clears the memory.
    void prepare (double sampleRate);

    // Ends a ramp in progress at its target and leaves the memory at rest: silence in, exact
    // silence out.
    void reset();

    // Processes every channel of the buffer in place. The gain advances once per sample of each
    // channel, channel after channel. The block stays silent only where the stage rests.
    void process (StageBlock& block);

private:
    static constexpr int chunkLength = 64;

    const std::atomic<float>& drive;
    const SimdKernels::Kernels* kernels = &SimdKernels::best();
    juce::SmoothedValue<float, juce::ValueSmoothingTypes::Linear> driveGain { 1.0f };
    std::array<Overdrive::Memory, 2> memory {};
    const double tanhOfBias = Overdrive::tanhOfBias();

    float cachedGain = 1.0f;
    float cachedCompensation = Overdrive::compensationFor (1.0f);
    std::array<float, chunkLength> rampGains {}, rampCompensations {};

    float compensationFor (float gain) noexcept;
    bool restsAtBias (const Overdrive::Memory& slot, const float* samples, int numSamples) const noexcept;
    void processRamp (float* samples, int numSamples, Overdrive::Memory& slot);
};
