// The engine against the straightforward reference organ: the same performance (notes that start,
// release and steal, the sustain pedal, every parameter automated, program changes) rendered side
// by side must agree within 1e-6 on every sample, for every kernel this CPU runs, at several
// sample rates and block sizes.
#include "LiveParameters.h"
#include "engine/OrganEngine.h"
#include "engine/Presets.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <memory>
#include <vector>

namespace
{
    constexpr double tolerance = 1e-6;

    // A scripted performance: MIDI events and parameter changes at absolute sample positions.
    class Performance
    {
    public:
        struct Change
        {
            int position;
            std::function<void (reference::LiveParameters&)> apply;
        };

        std::vector<std::pair<int, juce::MidiMessage>> events; // in time order
        std::vector<Change> changes;                            // in time order
        int length = 0;

        // Every 10 ms: notes start (a ninth steals) and release, the pedal moves now and then,
        // parameters jump or sweep, and every 3 s a factory program replaces them all.
        Performance (double sampleRate, double seconds, int seed, int lowestNote, int highestNote)
            : length ((int) (seconds * sampleRate))
        {
            juce::Random random (seed);
            std::vector<std::pair<int, int>> held; // channel, note
            bool pedal = false;
            const int tick = (int) (0.01 * sampleRate);
            const int programEvery = (int) (3.0 * sampleRate);

            for (int position = 0, step = 0; position < length; position += tick, ++step)
            {
                const int at = position + random.nextInt (tick);

                if (random.nextFloat() < 0.14f)
                {
                    const int channel = 1 + random.nextInt (2);
                    const int note = lowestNote + random.nextInt (highestNote - lowestNote + 1);
                    events.emplace_back (at, juce::MidiMessage::noteOn (channel, note, (juce::uint8) (1 + random.nextInt (127))));
                    held.emplace_back (channel, note);
                }
                if (! held.empty() && random.nextFloat() < 0.11f)
                {
                    const auto index = (size_t) random.nextInt ((int) held.size());
                    events.emplace_back (at, juce::MidiMessage::noteOff (held[index].first, held[index].second));
                    held.erase (held.begin() + (long) index);
                }
                if (random.nextFloat() < 0.006f)
                {
                    pedal = ! pedal;
                    events.emplace_back (at, juce::MidiMessage::controllerEvent (1, 64, pedal ? 127 : 0));
                }

                for (int p = 0; p < reference::LiveParameters::count; ++p)
                    if (random.nextFloat() < 0.03f)
                    {
                        const float value = p == reference::LiveParameters::volume ? -60.0f + 66.0f * random.nextFloat()
                                                                                    : random.nextFloat();
                        changes.push_back ({ at, [p, value] (auto& live) { live.set (p, value); } });
                    }

                // Slow sweeps of drive and volume, so their ramps run often.
                const float sweep = 0.5f + 0.5f * std::sin ((float) step * 0.013f);
                changes.push_back ({ at, [sweep] (auto& live) {
                                         live.set (reference::LiveParameters::drive, sweep);
                                         live.set (reference::LiveParameters::volume, -20.0f + 26.0f * sweep); } });

                if (position > 0 && position % programEvery < tick)
                {
                    const auto& preset = Presets::getFactoryPresets()[(size_t) ((position / programEvery) % 4)];
                    changes.push_back ({ at, [&preset] (auto& live) {
                                             for (const auto& [id, value] : preset.values)
                                                 live.set ((int) Params::indexOf (id.toRawUTF8()), value); } });
                }
            }
        }
    };

    // Block sizes: a fixed size, or random sizes from 1 to 2048 when size is 0.
    class BlockSizes
    {
    public:
        explicit BlockSizes (int fixedSize) : size (fixedSize) {}
        int next() { return size > 0 ? size : 1 + random.nextInt (2048); }

    private:
        int size;
        juce::Random random { 7 };
    };

    // Renders the performance through the reference and through one engine per kernel, block by
    // block, and returns each kernel's largest difference from the reference.
    std::vector<double> largestDifferences (const Performance& performance, double sampleRate, int blockSize)
    {
        reference::LiveParameters live;
        reference::Organ organ (live.forReference());
        organ.prepare (sampleRate);

        const auto kernels = SimdKernels::available();
        std::vector<std::unique_ptr<OrganEngine>> engines;
        for (const auto* kernel : kernels)
        {
            engines.push_back (std::make_unique<OrganEngine> (live.forEngine()));
            engines.back()->setKernels (*kernel);
            engines.back()->prepare (sampleRate);
        }

        std::vector<double> largest (kernels.size(), 0.0);
        BlockSizes sizes (blockSize);
        juce::AudioBuffer<float> expected (2, 4096), actual (2, 4096);
        juce::MidiBuffer midi;
        size_t nextChange = 0, nextEvent = 0;

        for (int start = 0; start < performance.length;)
        {
            const int length = juce::jmin (sizes.next(), performance.length - start);

            while (nextChange < performance.changes.size() && performance.changes[nextChange].position <= start)
                performance.changes[nextChange++].apply (live);

            midi.clear();
            for (; nextEvent < performance.events.size() && performance.events[nextEvent].first < start + length; ++nextEvent)
                midi.addEvent (performance.events[nextEvent].second, performance.events[nextEvent].first - start);

            expected.setSize (2, length, false, false, true);
            organ.process (expected, midi, 2);

            for (size_t e = 0; e < engines.size(); ++e)
            {
                actual.setSize (2, length, false, false, true);
                engines[e]->process (actual, midi, 2);

                for (int ch = 0; ch < 2; ++ch)
                    for (int i = 0; i < length; ++i)
                    {
                        const double difference = std::abs ((double) actual.getSample (ch, i) - (double) expected.getSample (ch, i));
                        if (! (difference <= largest[e])) // NaN counts as the largest difference
                            largest[e] = std::isnan (difference) ? INFINITY : difference;
                    }

                EXPECT_FALSE (std::isnan (engines[e]->getPeak()));
            }

            start += length;
        }

        return largest;
    }

    struct Case
    {
        double sampleRate;
        int blockSize; // 0: random sizes
        double seconds;
        int lowestNote, highestNote;
    };

    void PrintTo (const Case& c, std::ostream* out)
    {
        *out << c.sampleRate << " Hz, " << (c.blockSize > 0 ? std::to_string (c.blockSize) : std::string ("random")) << "-sample blocks";
    }

    std::string describe (const testing::TestParamInfo<Case>& info)
    {
        const auto& c = info.param;
        return std::to_string ((int) c.sampleRate) + "Hz_" + (c.blockSize > 0 ? "blocks" + std::to_string (c.blockSize) : std::string ("randomBlocks"))
               + "_notes" + std::to_string (c.lowestNote) + "to" + std::to_string (c.highestNote);
    }

    // Fixed block sizes, then random ones (1 to 2048 samples); the random sizes alone cover
    // every edge that the fixed ones do, in a fraction of the time.
    std::vector<Case> fixedBlockCases()
    {
        std::vector<Case> table;
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            for (const int block : { 1, 7, 64, 512, 4096 })
                table.push_back ({ rate, block, 20.0, 24, 108 });

        table.push_back ({ 48000.0, 64, 5.0, 0, 127 });
        return table;
    }

    std::vector<Case> randomBlockCases()
    {
        std::vector<Case> table;
        for (const double rate : { 44100.0, 48000.0, 96000.0 })
            table.push_back ({ rate, 0, 20.0, 24, 108 });

        // The highest notes, whose top partials advance a cycle or more per sample at 44.1 kHz.
        table.push_back ({ 44100.0, 0, 20.0, 100, 127 });
        return table;
    }

    class EngineAgainstReference : public testing::TestWithParam<Case> {};
}

TEST_P (EngineAgainstReference, EveryKernelMatchesTheReferenceWithinOneMillionth)
{
    const auto& c = GetParam();
    const Performance performance (c.sampleRate, c.seconds, 1234 + (int) c.sampleRate + c.blockSize, c.lowestNote, c.highestNote);

    const auto kernels = SimdKernels::available();
    const auto largest = largestDifferences (performance, c.sampleRate, c.blockSize);

    for (size_t k = 0; k < kernels.size(); ++k)
    {
        EXPECT_LE (largest[k], tolerance) << kernels[k]->name;
        std::cout << "[ kernel   ] " << kernels[k]->name << ": largest difference " << largest[k] << std::endl;
    }
}

INSTANTIATE_TEST_SUITE_P (FixedBlocks, EngineAgainstReference, testing::ValuesIn (fixedBlockCases()), describe);
INSTANTIATE_TEST_SUITE_P (RandomBlocks, EngineAgainstReference, testing::ValuesIn (randomBlockCases()), describe);

// The comparison must be able to fail: a changed parameter between the two renders shows.
TEST (EngineAgainstReference, ADifferenceInTheSoundIsSeen)
{
    reference::LiveParameters live;
    reference::Organ organ (live.forReference());
    OrganEngine engine (live.forEngine());
    organ.prepare (48000.0);
    engine.prepare (48000.0);

    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::noteOn (1, 60, 0.8f), 0);
    juce::AudioBuffer<float> expected (2, 512), actual (2, 512);
    organ.process (expected, midi, 2);

    live.set (8, 0.21f); // "bar9" moved by 0.01
    engine.process (actual, midi, 2);

    double largest = 0.0;
    for (int i = 0; i < 512; ++i)
        largest = std::max (largest, std::abs ((double) actual.getSample (0, i) - expected.getSample (0, i)));
    EXPECT_GT (largest, 1e-4);
}
