#include "AudioChecks.h"
#include "LiveParameters.h"
#include "engine/OrganEngine.h"
#include "engine/OutputGainStage.h"
#include "engine/OverdriveStage.h"

#include <gtest/gtest.h>

namespace
{
    const double tanhOfBias = Overdrive::tanhOfBias();
    const juce::MidiBuffer noMidi;

    // The stage at a steady drive, one sample at a time.
    struct Stage
    {
        explicit Stage (float driveValue) : drive (driveValue) { overdrive.prepare (0.0); }

        float operator() (float x)
        {
            sample.setSample (0, 0, x);
            StageBlock block { sample, noMidi, 1, false };
            overdrive.process (block);
            return sample.getSample (0, 0);
        }

        std::atomic<float> drive;
        float gain = Overdrive::gainFor (drive);
        OverdriveStage overdrive { drive };
        juce::AudioBuffer<float> sample { 1, 1 };
    };

    // The mean of tanh over [a, b] by Simpson's rule: the value an exact anti-aliased stage outputs.
    double meanOfTanh (double a, double b)
    {
        constexpr int steps = 2000;
        const double h = (b - a) / steps;
        double sum = std::tanh (a) + std::tanh (b);
        for (int i = 1; i < steps; ++i)
            sum += std::tanh (a + i * h) * (i % 2 == 1 ? 4.0 : 2.0);
        return sum * h / 3.0 / (b - a);
    }
}

TEST (Overdrive, SilenceStaysSilentAfterTheFirstSample)
{
    for (const float drive : { 0.0f, 0.25f, 1.0f })
    {
        Stage stage { drive };

        // The memory starts at 0, not at the bias point: the first sample is not zero.
        const double expectedFirst = (std::log (std::cosh (Overdrive::bias)) / Overdrive::bias - std::tanh (Overdrive::bias))
                                   / std::tanh ((double) stage.gain);
        EXPECT_NEAR (stage (0.0f), expectedFirst, 1e-6) << drive;

        for (int i = 0; i < 1000; ++i)
            ASSERT_EQ (stage (0.0f), 0.0f);
    }

    EXPECT_NEAR (Stage { 0.0f } (0.0f), -0.1884, 1e-3);
}

TEST (Overdrive, MatchesTheMeanOfTanhOverEachStep)
{
    Stage stage { 0.4f };
    double previous = Overdrive::bias;
    stage (0.0f);

    for (int i = 1; i < 200; ++i)
    {
        const float x = 0.6f * (float) std::sin (i * 0.37) + 0.2f * (float) std::sin (i * 1.91);
        const double u = (double) x * stage.gain + Overdrive::bias;
        const double expected = (meanOfTanh (previous, u) - tanhOfBias) / std::tanh ((double) stage.gain);
        ASSERT_NEAR (stage (x), expected, 1e-5) << "sample " << i;
        previous = u;
    }
}

TEST (Overdrive, SmallSignalsGainAboutOnePointTwoAtZeroDrive)
{
    Stage stage { 0.0f };
    EXPECT_EQ (stage.gain, 1.0f);
    stage (0.0f);

    const double slope = (1.0 - std::pow (std::tanh (Overdrive::bias), 2.0)) / std::tanh (1.0);
    EXPECT_NEAR (slope, 1.20, 0.005);

    // The anti-aliased stage answers a step from x0 to x1 with the curve's mean over the step,
    // for a small signal the slope times their midpoint.
    float previous = 0.0f;
    for (int i = 1; i < 2000; ++i)
    {
        const float x = 1e-3f * (float) std::sin (i * 0.01);
        const float y = stage (x);
        const float midpoint = 0.5f * (x + previous);
        if (i > 10 && std::abs (midpoint) > 2e-4f)
        {
            ASSERT_NEAR (y / midpoint, slope, 0.003) << "sample " << i;
        }
        previous = x;
    }
}

TEST (Overdrive, LargeSignalsSettleNearTheAsymmetricLimitsAtFullDrive)
{
    struct Case { float x; double limit; };
    const double compensation = 1.0 / std::tanh (24.0);
    const Case cases[] = { { 1.0f, (1.0 - std::tanh (Overdrive::bias)) * compensation },    // 0.709
                           { -1.0f, -(1.0 + std::tanh (Overdrive::bias)) * compensation },  // -1.291
                           { 10.0f, 0.70867 }, { -10.0f, -1.29131 } };

    for (const auto& c : cases)
    {
        Stage stage { 1.0f };
        EXPECT_EQ (stage.gain, 24.0f);
        float y = 0.0f;
        for (int i = 0; i < 10; ++i)
            y = stage (c.x);
        EXPECT_NEAR (y, c.limit, 1e-4) << c.x;
    }
}

TEST (Overdrive, NearlyEqualSamplesUseTheMidpointInsteadOfDividingByTheirDifference)
{
    Stage stage { 1.0f };
    stage (0.3f);

    // Steps below 1e-6 / g: the quotient would be dominated by rounding, the midpoint is exact.
    float x = 0.3f;
    for (int i = 0; i < 100; ++i)
    {
        const double previous = (double) x * 24.0 + Overdrive::bias;
        x = std::nextafter (x, 1.0f);
        const double u = (double) x * 24.0 + Overdrive::bias;
        ASSERT_LT (std::abs (u - previous), Overdrive::adaaTolerance);

        const float expected = Overdrive::compensationFor (24.0f) * (float) (std::tanh ((previous + u) * 0.5) - tanhOfBias);
        ASSERT_EQ (stage (x), expected);
    }
}

TEST (Overdrive, ChannelsAfterTheFirstTwoShareTheSecondMemory)
{
    // Silence through three channels: a fresh memory makes its first sample non-zero, so only
    // channels 0 and 1 show one; channel 2 continues where channel 1 left off.
    reference::LiveParameters live;
    OrganEngine engine (live.forEngine());
    engine.prepare (48000.0);

    juce::AudioBuffer<float> buffer (3, 64);
    juce::MidiBuffer midi;
    engine.process (buffer, midi, 2);

    EXPECT_NE (buffer.getSample (0, 0), 0.0f);
    EXPECT_NE (buffer.getSample (1, 0), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (2, 0, 64), 0.0f);
    EXPECT_EQ (buffer.getMagnitude (0, 1, 63), 0.0f);

    engine.process (buffer, midi, 2);
    EXPECT_EQ (buffer.getMagnitude (0, 64), 0.0f);

    // prepare clears the memory again.
    engine.prepare (48000.0);
    engine.process (buffer, midi, 2);
    EXPECT_NE (buffer.getSample (0, 0), 0.0f);
}

TEST (Stages, ResetEndsARampAtItsTargetAndLeavesTheOverdriveAtRest)
{
    // A stage reset halfway through a ramp plays on as a stage prepared once its setting was known
    // and then left to rest in silence; silence right after the reset stays exactly 0.
    constexpr double rate = 48000.0;
    const juce::AudioBuffer<float> input = []
    {
        juce::AudioBuffer<float> signal (1, 64);
        for (int i = 0; i < signal.getNumSamples(); ++i)
            signal.setSample (0, i, 0.5f * std::sin (0.1f * (float) i));
        return signal;
    }();

    auto play = [] (auto& stage, juce::AudioBuffer<float> buffer)
    {
        StageBlock block { buffer, noMidi, 1, false };
        stage.process (block);
        return buffer;
    };
    const juce::AudioBuffer<float> silence = []
    {
        juce::AudioBuffer<float> zeros (1, 64);
        zeros.clear();
        return zeros;
    }();
    auto expectSame = [] (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b, const char* what)
    {
        for (int i = 0; i < a.getNumSamples(); ++i)
            ASSERT_EQ (a.getSample (0, i), b.getSample (0, i)) << what << " sample " << i;
    };

    std::atomic<float> drive { 0.0f }, settledDrive { 0.8f };
    OverdriveStage overdrive (drive), settledOverdrive (settledDrive);
    overdrive.prepare (rate);
    settledOverdrive.prepare (rate);
    play (settledOverdrive, input);     // learns its setting...
    settledOverdrive.prepare (rate);    // ...jumps there with a clear memory...
    play (settledOverdrive, silence);   // ...and comes to rest
    play (overdrive, input);
    drive = 0.8f;
    const auto ramping = play (overdrive, input); // the gain is on its way, the memory holds the last sample
    overdrive.reset();
    EXPECT_EQ (play (overdrive, silence).getMagnitude (0, 64), 0.0f);
    expectSame (play (overdrive, input), play (settledOverdrive, input), "overdrive");

    std::atomic<float> volume { 0.0f }, settledVolume { -20.0f };
    OutputGainStage gain (volume), settledGain (settledVolume);
    gain.prepare (rate);
    settledGain.prepare (rate);
    play (settledGain, input);
    settledGain.prepare (rate);
    play (gain, input);
    volume = -20.0f;
    const auto fading = play (gain, input);
    gain.reset();
    expectSame (play (gain, input), play (settledGain, input), "output gain");

    // Controls: without the reset, both were still ramping and differ from the settled stages;
    // a cleared memory (prepare) does not rest: silence starts with a click.
    settledOverdrive.prepare (rate);
    EXPECT_NE (ramping.getSample (0, 63), play (settledOverdrive, input).getSample (0, 63));
    EXPECT_NE (fading.getSample (0, 63), play (settledGain, input).getSample (0, 63));
    settledOverdrive.prepare (rate);
    EXPECT_GT (play (settledOverdrive, silence).getMagnitude (0, 64), 0.1f);
}

TEST (Overdrive, ExtremeInputsGiveFiniteOutputWithinTheLimitsOnEveryKernel)
{
    // ln (cosh u) overflows a double past |u| = 710; the stage must not, whatever the voices or
    // a host hand it.
    const float inputs[] { 1e30f, -1e30f, 1e30f, 3e4f, -3e4f, 0.0f, 1e-30f, -1e20f, 1e20f, 1.0f, -1e30f, -1e30f };

    for (const auto* kernels : SimdKernels::available())
        for (const float drive : { 0.0f, 1.0f })
        {
            const std::atomic<float> driveValue { drive };
            OverdriveStage stage (driveValue);
            stage.setKernels (*kernels);
            stage.prepare (0.0);

            const double compensation = 1.0 / std::tanh ((double) Overdrive::gainFor (drive));
            const double highest = (1.0 - tanhOfBias) * compensation + 1e-5;
            const double lowest = -(1.0 + tanhOfBias) * compensation - 1e-5;

            // Blocks of one sample and of the whole run: the memory crosses block edges too.
            for (const int blockSize : { 1, (int) std::size (inputs) })
            {
                juce::AudioBuffer<float> buffer (2, blockSize);
                for (size_t start = 0; start < std::size (inputs); start += (size_t) blockSize)
                {
                    for (int i = 0; i < blockSize; ++i)
                        for (int ch = 0; ch < 2; ++ch)
                            buffer.setSample (ch, i, inputs[start + (size_t) i]);

                    StageBlock block { buffer, noMidi, 2, false };
                    stage.process (block);

                    for (int ch = 0; ch < 2; ++ch)
                        for (int i = 0; i < blockSize; ++i)
                        {
                            const float y = buffer.getSample (ch, i);
                            ASSERT_TRUE (std::isfinite (y)) << kernels->name << " drive " << drive << " input " << inputs[start + (size_t) i];
                            ASSERT_GE (y, lowest) << kernels->name;
                            ASSERT_LE (y, highest) << kernels->name;
                        }
                }
            }
        }
}
