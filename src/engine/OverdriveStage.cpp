#include "engine/OverdriveStage.h"

void OverdriveStage::prepare (double sampleRate)
{
    driveGain.reset (gainRampLength (sampleRate)); // the new ramp length, and the gain at its target
    memory = {};
}

void OverdriveStage::reset()
{
    driveGain.setCurrentAndTargetValue (driveGain.getTargetValue());

    // Each memory as one silent sample leaves it: at rest on the bias, so silence after a reset
    // stays exactly 0 where a cleared memory would start with a click (about -0.14 x the
    // compensation on the first sample).
    const float gain = driveGain.getTargetValue();
    for (auto& slot : memory)
    {
        float silence = 0.0f;
        kernels->overdriveSteady (&silence, 1, gain, compensationFor (gain), tanhOfBias, slot);
    }
}

float OverdriveStage::compensationFor (float gain) noexcept
{
    if (gain != cachedGain)
    {
        cachedGain = gain;
        cachedCompensation = Overdrive::compensationFor (gain);
    }
    return cachedCompensation;
}

// Silence in a stage whose argument already rests at the bias: every u equals the bias, so the
// midpoint branch gives tanh (bias) and the output is exactly 0 on every sample, and the memory
// stays as it is. Nothing needs computing.
bool OverdriveStage::restsAtBias (const Overdrive::Memory& slot, const float* samples, int numSamples) const noexcept
{
    if (slot.previousArgument != Overdrive::bias)
        return false;

    bool silent = true;
    for (int i = 0; i < numSamples; ++i)
        silent &= samples[i] == 0.0f;
    return silent;
}

void OverdriveStage::process (StageBlock& block)
{
    driveGain.setTargetValue (Overdrive::gainFor (drive.load (std::memory_order_relaxed)));

    auto& buffer = block.buffer;
    const int numSamples = buffer.getNumSamples();
    bool silent = true;

    for (int channel = 0; channel < buffer.getNumChannels(); ++channel)
    {
        auto& slot = memory[channel == 0 ? 0 : 1];
        auto* samples = buffer.getWritePointer (channel);

        if (driveGain.isSmoothing())
        {
            processRamp (samples, numSamples, slot);
            silent = false;
        }
        else if (! restsAtBias (slot, samples, numSamples))
        {
            const float gain = driveGain.getTargetValue();
            kernels->overdriveSteady (samples, numSamples, gain, compensationFor (gain), tanhOfBias, slot);
            silent = false;
        }
    }

    block.silent = block.silent && silent;
}

void OverdriveStage::processRamp (float* samples, int numSamples, Overdrive::Memory& slot)
{
    for (int start = 0; start < numSamples; start += chunkLength)
    {
        const int length = juce::jmin (chunkLength, numSamples - start);

        for (int i = 0; i < length; ++i)
        {
            rampGains[(size_t) i] = driveGain.getNextValue();
            rampCompensations[(size_t) i] = compensationFor (rampGains[(size_t) i]);
        }

        kernels->overdriveRamp (samples + start, length, rampGains.data(), rampCompensations.data(), tanhOfBias, slot);
    }
}
