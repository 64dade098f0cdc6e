#pragma once

#include "Overdrive.h"
#include "VoiceState.h"

#include <vector>

// The engine's inner loops, compiled once per instruction set and chosen at run time, so the
// bundle runs on any x86-64 CPU and uses AVX2 or AVX-512 where the CPU has them.
namespace SimdKernels
{
    enum class InstructionSet { baseline, avx2, avx512 };

    struct Kernels
    {
        InstructionSet instructionSet;
        const char* name;

        // Adds the given sounding voices into left and right (either may be null), in the order
        // given, and advances their state by numSamples.
        void (*renderVoices) (VoiceState* const* voices, int numVoices, const VoiceSettings& settings,
                              float* left, float* right, int numSamples);

        // Overdrive over one channel in place with a steady gain.
        void (*overdriveSteady) (float* samples, int numSamples, float gain, float compensation,
                                 double tanhOfBias, Overdrive::Memory& memory);

        // Overdrive over one channel in place with a gain and compensation per sample.
        void (*overdriveRamp) (float* samples, int numSamples, const float* gains, const float* compensations,
                               double tanhOfBias, Overdrive::Memory& memory);
    };

    // The widest kernels this CPU runs.
    const Kernels& best();

    // Every kernel this CPU runs, narrowest first.
    std::vector<const Kernels*> available();

    const Kernels& forInstructionSet (InstructionSet);
    bool isSupported (InstructionSet);
}
