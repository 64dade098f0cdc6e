// ruv_bench: what the organ's engine costs, beside the straightforward reference timed in the
// same run, per kernel: 48 kHz, 512-sample stereo blocks, the median of 5 repetitions.
#include "LiveParameters.h"
#include "engine/OrganEngine.h"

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
    // Each repetition keeps processing blocks until at least this much of the thread's CPU time
    // has passed.
    constexpr double secondsPerRepetition = 0.25; // of CPU time, at least

    struct Case
    {
        std::string name;
        std::vector<int> heldNotes;
        bool everythingFull;
    };

    // Three fixed cases, then the first 0, 1, 2, 4 or 8 notes of the chord with every parameter
    // full. For example, 4 gives notes 48, 52, 55 and 60, named "4 voices, all full".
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
        // Thread CPU time leaves out sleeps and the work of other threads.
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
    }

    // One organ being timed, the reference or an engine, with its own live parameters.
    struct Contender
    {
        virtual ~Contender() = default;
        virtual void prepare() = 0;
        virtual void process (juce::AudioBuffer<float>&, const juce::MidiBuffer&) = 0;

        // Sets the case up: parameters, notes started and ramps settled.
        void setUp (const Case& setup)
        {
            // Sets live parameters 0 to 11 to full before prepare().
            if (setup.everythingFull)
                for (int p = 0; p < 12; ++p)
                    live.set (p, 1.0f);

            prepare();
            juce::AudioBuffer<float> buffer (2, blockSize);
            juce::MidiBuffer midi;
            // The note-ons go only into the first block: the MIDI buffer is cleared after it, so
            // the notes stay held while the remaining blocks run.
            for (const int note : setup.heldNotes)
                midi.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), 0);

            // 100 blocks of 512 samples is 51,200 samples, about 1.07 s at 48 kHz, for ramps to
            // settle before timing.
            for (int i = 0; i < 100; ++i)
            {
                process (buffer, midi);
                midi.clear();
            }
        }

        reference::LiveParameters live;
        std::vector<double> results; // ns per sample frame, one per repetition
    };

    struct TimedReference : Contender
    {
        // The base's live member is constructed before this member, so the organ can take a view
        // of it.
        reference::Organ organ { live.forReference() };
        void prepare() override { organ.prepare (sampleRate); }
        void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) override { organ.process (buffer, midi, 2); }
    };

    struct TimedEngine : Contender
    {
        // engine is initialised before the constructor body runs, so setKernels acts on a built
        // engine.
        explicit TimedEngine (const SimdKernels::Kernels& kernels) { engine.setKernels (kernels); }
        OrganEngine engine { live.forEngine() };
        void prepare() override { engine.prepare (sampleRate); }
        void process (juce::AudioBuffer<float>& buffer, const juce::MidiBuffer& midi) override { engine.process (buffer, midi, 2); }
    };

    void timeOnce (Contender& contender)
    {
        juce::AudioBuffer<float> buffer (2, blockSize);
        const juce::MidiBuffer midi;
        long blocks = 0;
        const double start = cpuSeconds();
        double elapsed = 0.0;
        do
        {
            // Checking the clock only every 16 blocks keeps its own cost out of most of the loop.
            for (int i = 0; i < 16; ++i)
                contender.process (buffer, midi);
            blocks += 16;
            elapsed = cpuSeconds() - start;
        } while (elapsed < secondsPerRepetition);

        // Nanoseconds per frame: for example, 0.25 s over 2,400 blocks (1,228,800 frames) gives
        // about 203 ns.
        contender.results.push_back (elapsed * 1e9 / ((double) blocks * blockSize));
    }

    double median (std::vector<double> values)
    {
        std::sort (values.begin(), values.end());
        // With five results, index 2 is the middle one once they are sorted.
        return values[values.size() / 2];
    }
}

int main (int argc, char** argv)
{
    // An optional argument keeps the cases whose name contains it.
    const std::string only = argc > 1 ? argv[1] : "";

    const auto kernels = SimdKernels::available();

    std::printf ("ruv_bench: ns per stereo sample frame (median of %d), 48 kHz, %d-sample blocks; "
                 "ratio = reference / engine; x rt = real-time factor\n\n", repetitions, blockSize);
    std::printf ("%-24s %16s", "case", "reference");
    for (const auto* k : kernels)
        std::printf (" | %-28s", k->name);
    std::printf ("\n");

    for (const auto& setup : cases())
    {
        // An empty filter matches every name, because find("") returns 0.
        if (setup.name.find (only) == std::string::npos)
            continue;

        // The reference first, then one engine per kernel, timed in turns so that whatever else
        // the machine does weighs on all of them alike.
        std::vector<std::unique_ptr<Contender>> contenders;
        contenders.push_back (std::make_unique<TimedReference>());
        for (const auto* k : kernels)
            contenders.push_back (std::make_unique<TimedEngine> (*k));
        // Every contender is set up before any is timed, so all of them start the same case from
        // settled state.
        for (auto& contender : contenders)
            contender->setUp (setup);

        for (int r = 0; r < repetitions; ++r)
            for (auto& contender : contenders)
                timeOnce (*contender);

        // Index 0 is always the reference, pushed first; engines follow in kernel order, matching
        // the header's columns.
        const double reference = median (contenders[0]->results);
        // The real-time factor is 1e9 / (ns × 48,000): 200 ns per frame gives about 104× real
        // time.
        std::printf ("%-24s %7.1f %8.0fx rt", setup.name.c_str(), reference, 1e9 / (reference * sampleRate));

        for (size_t e = 1; e < contenders.size(); ++e)
        {
            const double engine = median (contenders[e]->results);
            // A ratio above 1 means the engine took less time per frame than the reference.
            std::printf (" | %7.2f %7.1fx %8.0fx rt", engine, reference / engine, 1e9 / (engine * sampleRate));
        }
        std::printf ("\n");
        std::fflush (stdout);
    }
    return 0;
}
