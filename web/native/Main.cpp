// The native side of the web edition's proofs, over the same C face the page's modules export,
// with the baseline kernels (the only ones wasm has):
//   score  [rate]                        the native renderer's demo phrase as JSON frames
//   render rate block out.f32 [best] [row=value...]  the phrase, planar float32 (left, then
//                                        right); "best" takes the widest kernels this CPU has
//   bench  rate [seconds]                eight held notes, and released at once, x real time
//   preset-save folder name [row=value...]  the plug-in's "Save as new preset" into a folder, the
//                                        other rows at their defaults; prints the file's path
//   preset-read file                     the preset the plug-in's folder reads from a file, as JSON
//                                        (name, program or null, values by row or null)
#include "WebOrgan.h"
#include "Score.h"
#include "plugin/presets/PresetLibrary.h"

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace
{
    // Rendered after the phrase's last event: the release is over in about 74 ms.
    constexpr double tailSeconds = 1.0;

    struct Event { long frame; int status, data1, data2; };

    std::vector<Event> demoEvents (double rate, long& totalFrames)
    {
        const auto score = rir::render::demoPhrase();
        std::vector<Event> events;
        for (const auto* holder : score.events)
        {
            const auto& message = holder->message;
            const auto* bytes = message.getRawData();
            events.push_back ({ std::lround (message.getTimeStamp() * rate), bytes[0],
                                message.getRawDataSize() > 1 ? bytes[1] : 0, message.getRawDataSize() > 2 ? bytes[2] : 0 });
        }
        totalFrames = std::lround ((score.events.getEndTime() + tailSeconds) * rate);
        return events;
    }

    int usage()
    {
        std::fprintf (stderr, "usage: ruv_web_native score [rate] | render rate block out.f32 [best] [row=value...] | bench rate [seconds]\n"
                              "       | preset-save folder name [row=value...] | preset-read file\n");
        return 2;
    }

    // Plays events block by block as the worklet does: each at its frame within its block.
    void play (const std::vector<Event>& events, long totalFrames, int block, std::vector<float>* left, std::vector<float>* right)
    {
        size_t next = 0;
        for (long done = 0; done < totalFrames; done += block)
        {
            const int length = (int) std::min<long> (block, totalFrames - done);
            for (; next < events.size() && events[next].frame < done + length; ++next)
                ruv_midi ((int) std::max<long> (0, events[next].frame - done), events[next].status, events[next].data1, events[next].data2);
            ruv_process (length);
            if (left != nullptr)
            {
                left->insert (left->end(), ruv_left(), ruv_left() + length);
                right->insert (right->end(), ruv_right(), ruv_right() + length);
            }
        }
    }

    bool start (double rate)
    {
        if (ruv_create (rate) == 0)
            return false;
        ruv_use_baseline_kernels();
        return true;
    }

    double timeRender (const std::vector<Event>& events, long frames, double rate)
    {
        start (rate);
        const auto began = std::chrono::steady_clock::now();
        play (events, frames, 128, nullptr, nullptr);
        const std::chrono::duration<double> took = std::chrono::steady_clock::now() - began;
        return ((double) frames / rate) / took.count();
    }
}

int main (int argc, char** argv)
{
    if (argc < 2)
        return usage();
    const std::string command = argv[1];

    if (command == "score")
    {
        const double rate = argc > 2 ? std::atof (argv[2]) : 48000.0;
        long total = 0;
        const auto events = demoEvents (rate, total);
        std::printf ("{\"rate\":%g,\"frames\":%ld,\"events\":[", rate, total);
        for (size_t i = 0; i < events.size(); ++i)
            std::printf ("%s[%ld,%d,%d,%d]", i > 0 ? "," : "", events[i].frame, events[i].status, events[i].data1, events[i].data2);
        std::printf ("]}\n");
        return 0;
    }

    if (command == "render" && argc >= 5)
    {
        const double rate = std::atof (argv[2]);
        const int block = std::atoi (argv[3]);
        const bool best = argc > 5 && std::strcmp (argv[5], "best") == 0;
        if (! (best ? ruv_create (rate) == 1 : start (rate)) || block < 1 || block > ruv_max_block())
            return usage();
        for (int i = best ? 6 : 5; i < argc; ++i)
        {
            int row = 0;
            float value = 0;
            if (std::sscanf (argv[i], "%d=%f", &row, &value) != 2)
                return usage();
            ruv_set (row, value);
        }
        long total = 0;
        const auto events = demoEvents (rate, total);
        std::vector<float> left, right;
        play (events, total, block, &left, &right);

        FILE* out = std::fopen (argv[4], "wb");
        if (out == nullptr)
            return 1;
        std::fwrite (left.data(), sizeof (float), left.size(), out);
        std::fwrite (right.data(), sizeof (float), right.size(), out);
        std::fclose (out);
        std::printf ("%s: %ld frames at %g Hz, %s kernels\n", argv[4], total, rate, ruv_kernel_name());
        return 0;
    }

    if (command == "bench" && argc >= 3)
    {
        // Eight notes held (10 s by default); then the same notes released after 50 ms and what
        // follows (the release tail, then silence): the tail's speed shows any slowdown.
        const double rate = std::atof (argv[2]);
        const double seconds = argc > 3 ? std::atof (argv[3]) : 10.0;
        if (! (seconds > 0.0 && seconds <= 600.0))
            return usage();
        const long frames = std::lround (seconds * rate);
        const int keys[] { 48, 52, 55, 60, 64, 67, 72, 76 };
        std::vector<Event> held, released;
        for (int key : keys)
        {
            held.push_back ({ 0, 0x90, key, 100 });
            released.push_back ({ 0, 0x90, key, 100 });
        }
        for (int key : keys)
            released.push_back ({ std::lround (0.05 * rate), 0x80, key, 0 });

        double best = 0, bestTail = 0;
        for (int round = 0; round < 3; ++round)
        {
            best = std::max (best, timeRender (held, frames, rate));
            bestTail = std::max (bestTail, timeRender (released, frames, rate));
        }
        std::printf ("{\"held\":%.1f,\"tail\":%.1f}\n", best, bestTail);
        return 0;
    }

    if (command == "preset-save" && argc >= 4)
    {
        PresetLibrary library (juce::File (juce::String::fromUTF8 (argv[2])));
        PresetLibrary::Values values {};
        for (size_t row = 0; row < Params::count; ++row)
            values[row] = Params::table[row].defaultValue;
        for (int i = 4; i < argc; ++i)
        {
            int row = 0;
            float value = 0;
            if (std::sscanf (argv[i], "%d=%f", &row, &value) != 2 || row < 0 || row >= (int) Params::count)
                return usage();
            values[(size_t) row] = value;
        }
        const auto file = library.saveAsNew (juce::String::fromUTF8 (argv[3]), values);
        if (! file.has_value())
            return 1;
        std::printf ("%s\n", file->getFullPathName().toRawUTF8());
        return 0;
    }

    if (command == "preset-read" && argc >= 3)
    {
        const juce::File file (juce::String::fromUTF8 (argv[2]));
        PresetLibrary library (file.getParentDirectory());
        const auto* entry = library.find (file);
        if (entry == nullptr)
        {
            std::printf ("null\n");
            return 0;
        }
        std::printf ("{\"name\":%s,\"program\":", juce::JSON::toString (entry->preset.name).toRawUTF8());
        if (entry->preset.program.has_value())
            std::printf ("%d", *entry->preset.program);
        else
            std::printf ("null");
        std::printf (",\"values\":[");
        for (size_t row = 0; row < Params::count; ++row)
        {
            const auto& value = entry->preset.values[row];
            if (value.has_value())
                std::printf ("%s%.9g", row > 0 ? "," : "", (double) *value);
            else
                std::printf ("%snull", row > 0 ? "," : "");
        }
        std::printf ("]}\n");
        return 0;
    }

    return usage();
}
