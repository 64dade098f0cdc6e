#pragma once

#include "engine/Overdrive.h"
#include "engine/VoiceState.h"

#include <vector>

// The engine's inner loops, compiled once per instruction set and chosen at run time, so the
// bundle runs on any x86-64 CPU and uses AVX2 or AVX-512 where the CPU has them.
namespace SimdKernels
{
    enum class InstructionSet { baseline, avx2, avx512 };

    // How an approximation's error is measured against the exact value f: absolute |y - f|,
    // relative |y - f| / |f|, or absolute up to 1 and relative beyond: |y - f| / max (1, |f|).
    enum class ErrorKind { absolute, relative, absoluteUpToOne };

    // The largest error an approximation makes over its domain.
    struct ErrorBound
    {
        double largest;
        ErrorKind kind;
    };

    // One of the kernels' approximations over an array, compiled for the kernels' instruction
    // set, with its bound: for tests.
    struct Approximation
    {
        void (*evaluate) (const double* arguments, double* results, int count);
        ErrorBound bound;
    };

    // The approximations inside the kernels (their domains are in SimdKernelMaths.inl).
    struct Approximations
    {
        Approximation sinCycles;             // sin (OrganDesign::twoPi x), x in [0, 1)
        Approximation exp2Small;             // 2^t, |t| <= 0.01
        Approximation expNonPositive;        // e^w, -700 <= w <= 0
        Approximation expNonPositiveClamped; // the same below -700, where it gives e^-700
        Approximation log1pUnit;             // ln (1 + e), e in [0, 1]
        Approximation logCosh;               // ln (cosh u), any u
    };

    struct Kernels
    {
        InstructionSet instructionSet;
        const char* name;

        // Adds the given sounding voices into left and right (either may be null), in the order
        // given, and advances their state by numSamples.
        void (*renderVoices) (VoiceState* const* voices, int numVoices, const VoiceConstants& constants,
                              float* left, float* right, int numSamples);

        // Overdrive over one channel in place with a steady gain.
        void (*overdriveSteady) (float* samples, int numSamples, float gain, float compensation,
                                 double tanhOfBias, Overdrive::Memory& memory);

        // Overdrive over one channel in place with a gain and compensation per sample.
        void (*overdriveRamp) (float* samples, int numSamples, const float* gains, const float* compensations,
                               double tanhOfBias, Overdrive::Memory& memory);

        Approximations maths;
    };

    // The widest kernels this CPU runs.
    const Kernels& best();

    // Every kernel this CPU runs, narrowest first.
    std::vector<const Kernels*> available();

    const Kernels& forInstructionSet (InstructionSet);
    bool isSupported (InstructionSet);
}
