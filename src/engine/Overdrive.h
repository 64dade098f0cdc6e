#pragma once

#include "engine/OrganDesign.h"

#include <cmath>

// Constants and small pieces of the biased, level-compensated tanh saturator with first-order
// antiderivative anti-aliasing, shared by the stage (OverdriveStage) and its kernels.
namespace Overdrive
{
    constexpr double bias = OrganDesign::overdriveBias; // offset before shaping
    constexpr double adaaTolerance = 1e-6;              // below this change of argument, use the midpoint

    // tanh(bias), evaluated at run time by the same library tanh as the midpoint branch (a value
    // folded by the compiler can differ in the last bit), so that silence maps to exactly 0.
    inline double tanhOfBias() noexcept
    {
        volatile double c = bias;
        return std::tanh (c);
    }

    // Input gain: 1 at drive 0, 24 at drive 1. At 1 a single voice (about 0.25 at its peak) stays
    // on the curve's gentle part; at 24 it reaches an argument near 6, deep in saturation.
    inline float gainFor (float drive) noexcept { return 1.0f + 23.0f * drive; }

    // Previous shaped argument and previous antiderivative, for one channel slot.
    struct Memory
    {
        double previousArgument = 0.0;
        double previousAntiderivative = 0.0;
    };

    // 1 / tanh(g), rounded to single precision: holds a full-scale output near the same level
    // across the gain range.
    inline float compensationFor (float gain) noexcept { return (float) (1.0 / std::tanh ((double) gain)); }
}
