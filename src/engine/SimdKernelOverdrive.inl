// The overdrive kernel: the biased tanh stage over one channel in place. Included by
// SimdKernels.cpp once per instruction set, after SimdKernelMaths.inl; it includes nothing itself.

namespace
{
    constexpr int overdriveChunk = 64;

    // One channel of the biased tanh stage with first-order antiderivative anti-aliasing:
    // u = x g + bias, F = ln cosh u, y = (F - F_prev) / (u - u_prev), or the tanh of the midpoint
    // where u barely moved; out = compensation x (y - tanh (bias)).
    template <bool ramp>
    void overdrive (float* samples, int numSamples, float steadyGain, float steadyCompensation,
                    const float* gains, const float* compensations, double tanhOfBias, Overdrive::Memory& memory)
    {
        for (int start = 0; start < numSamples; start += overdriveChunk)
        {
            const int length = numSamples - start < overdriveChunk ? numSamples - start : overdriveChunk;
            float* x = samples + start;

            // Arguments and antiderivatives, each with the previous sample's in front.
            alignas (64) double u[overdriveChunk + 1], F[overdriveChunk + 1];
            u[0] = memory.previousArgument;
            F[0] = memory.previousAntiderivative;

            for (int i = 0; i < length; ++i)
            {
                const float gain = ramp ? gains[start + i] : steadyGain;
                u[i + 1] = (double) x[i] * (double) gain + Overdrive::bias;
                F[i + 1] = logCosh (u[i + 1]);
            }

            alignas (64) double shaped[overdriveChunk];
            int barelyMoved = 0;

            for (int i = 0; i < length; ++i)
            {
                const double delta = u[i + 1] - u[i];
                const bool small = (delta < 0.0 ? -delta : delta) < Overdrive::adaaTolerance;
                shaped[i] = (F[i + 1] - F[i]) / delta;
                barelyMoved |= small ? 1 : 0;
            }

            if (barelyMoved != 0)
            {
                for (int i = 0; i < length; ++i)
                {
                    const double delta = u[i + 1] - u[i];
                    if (std::abs (delta) < Overdrive::adaaTolerance)
                        shaped[i] = std::tanh ((u[i] + u[i + 1]) * 0.5);
                }
            }

            for (int i = 0; i < length; ++i)
            {
                const float compensation = ramp ? compensations[start + i] : steadyCompensation;
                x[i] = compensation * (float) (shaped[i] - tanhOfBias);
            }

            memory.previousArgument = u[length];
            memory.previousAntiderivative = F[length];
        }
    }

    void overdriveSteady (float* samples, int numSamples, float gain, float compensation,
                          double tanhOfBias, Overdrive::Memory& memory)
    {
        overdrive<false> (samples, numSamples, gain, compensation, nullptr, nullptr, tanhOfBias, memory);
    }

    void overdriveRamp (float* samples, int numSamples, const float* gains, const float* compensations,
                        double tanhOfBias, Overdrive::Memory& memory)
    {
        overdrive<true> (samples, numSamples, 0.0f, 0.0f, gains, compensations, tanhOfBias, memory);
    }
}
