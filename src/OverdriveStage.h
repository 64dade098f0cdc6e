#pragma once

#include "Overdrive.h"
#include "SimdKernels.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <array>

// The overdrive after the voices: a biased, level-compensated tanh with first-order
// antiderivative anti-aliasing, its input gain ramped over 20 ms when "drive" moves. It owns its
// ramp, its memory (slot 0: channel 0; slot 1: channels 1 and up) and its compensation cache.
class OverdriveStage
{
public:
    void setKernels (const SimdKernels::Kernels& kernelsToUse) noexcept { kernels = &kernelsToUse; }

    // Sets the ramp length, jumps the gain to its target and clears the memory.
    void prepare (int rampLength);

    // Processes every channel in place. The gain advances once per sample of each channel,
    // channel after channel. Returns true when the whole block was and stays silent.
    bool process (juce::AudioBuffer<float>& buffer, float drive);

private:
    static constexpr int chunkLength = 64;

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
