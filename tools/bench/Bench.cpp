// ruv_bench: what the organ's engine costs, beside the straightforward reference timed in the
// same run, per kernel: 48 kHz, 512-sample stereo blocks, the median of 5 repetitions.
#include "reference/LiveParameters.h"

#include <algorithm>
#include <cstdio>
#include <ctime>
#include <memory>
#include <string>
#include <vector>

namespace
{
    constexpr double sampleRate = 48000.0;
    constexpr int blockSize = 512;
    constexpr int repetitions = 5;
    constexpr double secondsPerRepetition = 0.25; // of CPU time, at least

    struct Case
    {
        std::string name;
        std::vector<int> heldNotes;
        bool everythingFull;
    };

    std::vector<Case> cases()
    {
        const std::vector<int> chord { 48, 52, 55, 60, 64, 67, 72, 76 };
        std::vector<Case> table {
            { "idle", {}, false },
            { "one note", { 60 }, false },
            { "eight notes, all full", chord, true },
        };
        for (const int voices : { 0, 1, 2, 4, 8 })
            table.push_back ({ std::to_string (voices) + " voices, all full", { chord.begin(), chord.begin() + voices }, true });
        return table;
    }

    double cpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
    }

    // Anything with prepare and process: the engine or the reference.
    template <typename Organ>
    double nanosecondsPerSample (Organ& organ, reference::LiveParameters& live, const Case& setup)
    {
        if (setup.everythingFull)
            for (int p = 0; p < 12; ++p)
                live.set (p, 1.0f);

        organ.prepare (sampleRate);
        juce::AudioBuffer<float> buffer (2, blockSize);
        juce::MidiBuffer midi;
        for (const int note : setup.heldNotes)
            midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

        // Start the notes and let the ramps settle before timing.
        for (int i = 0; i < 100; ++i)
        {
            organ.process (buffer, midi, 2);
            midi.clear();
        }

        std::vector<double> results;
        for (int r = 0; r < repetitions; ++r)
        {
            long blocks = 0;
            const double start = cpuSeconds();
            double elapsed = 0.0;
            do
            {
                for (int i = 0; i < 16; ++i)
                    organ.process (buffer, midi, 2);
                blocks += 16;
                elapsed = cpuSeconds() - start;
            } while (elapsed < secondsPerRepetition);

            results.push_back (elapsed * 1e9 / ((double) blocks * blockSize));
        }

        std::sort (results.begin(), results.end());
        return results[repetitions / 2];
    }

    double timeReference (const Case& setup)
    {
        reference::LiveParameters live;
        reference::Organ organ (live.forReference());
        return nanosecondsPerSample (organ, live, setup);
    }

    double timeEngine (const Case& setup, const SimdKernels::Kernels& kernels)
    {
        reference::LiveParameters live;
        OrganEngine engine (live.forEngine());
        engine.setKernels (kernels);
        return nanosecondsPerSample (engine, live, setup);
    }
}

int main()
{
    const auto kernels = SimdKernels::available();

    std::printf ("ruv_bench: ns per stereo sample frame (median of %d), 48 kHz, %d-sample blocks; "
                 "ratio = reference / engine; x rt = real-time factor\n\n", repetitions, blockSize);
    std::printf ("%-24s %16s", "case", "reference");
    for (const auto* k : kernels)
        std::printf (" | %-28s", k->name);
    std::printf ("\n");

    for (const auto& setup : cases())
    {
        const double reference = timeReference (setup);
        std::printf ("%-24s %7.1f %8.0fx rt", setup.name.c_str(), reference, 1e9 / (reference * sampleRate));

        for (const auto* k : kernels)
        {
            const double engine = timeEngine (setup, *k);
            std::printf (" | %7.2f %7.1fx %8.0fx rt", engine, reference / engine, 1e9 / (engine * sampleRate));
        }
        std::printf ("\n");
        std::fflush (stdout);
    }
    return 0;
}
