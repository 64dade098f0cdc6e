/*
 * Gives the organ a plain-C face. Each RuvOrgan holds one atomic value per parameter row, the live
 * pointers the engine reads those values through, the engine itself and a MIDI queue that fills
 * between blocks. ruv_organ_midi appends to the queue, and ruv_organ_process renders a block from
 * it and then empties it. ruv_organ_set and ruv_organ_get write and read the atomics. ruv_describe
 * turns the parameter table and the presets into JSON text once and returns that same text
 * afterwards.
 */
#include "face/OrganFace.h"

#include "engine/OrganEngine.h"
#include "engine/ParameterTable.h"
#include "engine/Presets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>

namespace
{
    // A block's worth of MIDI: a full controller sweep on a few channels fits.
    constexpr int maxMessagesPerBlock = 512;

    // JSON string text: the table's names are plain ASCII, but quote what JSON needs anyway.
    std::string quoted (const juce::String& text)
    {
        std::string out = "\"";
        for (const char c : text.toStdString())
        {
            // A backslash goes before each quote or backslash, so a"b becomes "a\"b".
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    // A float as its bit pattern in decimal: exact, and no printf in the web module (which cost it
    // 23 KB); the web exporter turns it back into the float.
    std::string number (float value)
    {
        // The float's bits are read as an unsigned integer and written in decimal, least
        // significant digit first, each one inserted at the front: 1.0f, whose bits are
        // 0x3F800000, gives 1065353216.
        std::uint32_t bits = 0;
        std::memcpy (&bits, &value, sizeof (bits));
        std::string digits;
        do
        {
            digits.insert (digits.begin(), (char) ('0' + bits % 10));
            bits /= 10;
        } while (bits != 0);
        return digits;
    }
}

struct RuvOrgan
{
    std::array<std::atomic<float>, Params::count> values {};
    Params::LiveValues live {};
    OrganEngine engine;
    juce::MidiBuffer midi;
    int queued = 0;
    const double sampleRate;

    // Members start in declaration order, so values and live already exist when liveValues() fills
    // them for the engine; sampleRate is set before the body calls prepare.
    explicit RuvOrgan (double rate)
        : engine (liveValues()), sampleRate (rate)
    {
        engine.prepare (sampleRate);
        // Reserves 16 bytes per message for a full queue up front, so queuing a block's messages
        // need not grow the buffer.
        midi.ensureSize ((size_t) maxMessagesPerBlock * 16);
    }

    const Params::LiveValues& liveValues()
    {
        for (size_t row = 0; row < Params::count; ++row)
        {
            values[row].store (Params::table[row].defaultValue);
            live[row] = &values[row];
        }
        return live;
    }
};

extern "C"
{

RuvOrgan* ruv_organ_create (double sampleRate)
{
    if (! std::isfinite (sampleRate) || sampleRate < 8000.0 || sampleRate > 384000.0)
        return nullptr;
    return new RuvOrgan (sampleRate);
}

void ruv_organ_destroy (RuvOrgan* organ)
{
    delete organ;
}

int ruv_organ_midi (RuvOrgan* organ, int frame, int status, int data1, int data2)
{
    // Rejects a null organ, a full queue, a data byte given as status, and the SysEx start and end
    // bytes; the data bytes are then masked to 7 bits.
    if (organ == nullptr || organ->queued >= maxMessagesPerBlock || status < 0x80 || status > 0xFF || status == 0xF0 || status == 0xF7)
        return 0;
    const auto message = juce::MidiMessage ((juce::uint8) status, (juce::uint8) (data1 & 0x7F), (juce::uint8) (data2 & 0x7F));
    // A negative frame is moved to the start of the block.
    organ->midi.addEvent (message, std::max (frame, 0));
    ++organ->queued;
    return 1;
}

void ruv_organ_process (RuvOrgan* organ, float* left, float* right, int frames)
{
    if (organ == nullptr || left == nullptr || right == nullptr)
        return;
    frames = std::max (frames, 0);
    float* channels[] { left, right };
    // Two channels of frames samples each, as the engine is told on the next line.
    juce::AudioBuffer<float> buffer (channels, 2, frames); // refers to the host's arrays, allocates nothing
    organ->engine.process (buffer, organ->midi, 2);
    // The queue empties after every render, so each message plays in exactly one block.
    organ->midi.clear();
    organ->queued = 0;
}

float ruv_organ_peak (const RuvOrgan* organ)
{
    return organ != nullptr ? organ->engine.getPeak() : 0.0f;
}

void ruv_organ_set (RuvOrgan* organ, int row, float value)
{
    if (organ == nullptr || row < 0 || row >= (int) Params::count || std::isnan (value))
        return;
    const auto& parameter = Params::table[(size_t) row];
    // Infinities clamp to the row's ends; the engine reads the stored value through its live
    // pointer.
    organ->values[(size_t) row].store (std::clamp (value, parameter.minimum, parameter.maximum), std::memory_order_relaxed);
}

float ruv_organ_get (const RuvOrgan* organ, int row)
{
    if (organ == nullptr || row < 0 || row >= (int) Params::count)
        return 0.0f;
    return organ->values[(size_t) row].load (std::memory_order_relaxed);
}

void ruv_organ_reset (RuvOrgan* organ)
{
    if (organ == nullptr)
        return;
    organ->engine.reset();
    organ->midi.clear();
    organ->queued = 0;
}

void ruv_organ_restart (RuvOrgan* organ)
{
    if (organ == nullptr)
        return;
    // Reset first, so the queue and the voices are empty before the stages are prepared again at
    // the rate the organ was made with.
    ruv_organ_reset (organ);
    organ->engine.prepare (organ->sampleRate);
}

void ruv_organ_use_baseline_kernels (RuvOrgan* organ)
{
    if (organ != nullptr)
        organ->engine.setKernels (SimdKernels::forInstructionSet (SimdKernels::InstructionSet::baseline));
}

const char* ruv_organ_kernel_name (const RuvOrgan* organ)
{
    return organ != nullptr ? organ->engine.getKernels().name : "";
}

const char* ruv_describe (void)
{
    // The text is built on the first call and kept; later calls return the same pointer.
    static std::string text;
    if (! text.empty())
        return text.c_str();

    text = "{\"parameters\":[";
    for (size_t row = 0; row < Params::count; ++row)
    {
        const auto& parameter = Params::table[row];
        // A comma goes before every entry but the first.
        text += (row > 0 ? "," : "");
        // The drawbar flag is true for the first numDrawbars rows.
        text += "{\"id\":" + quoted (parameter.id) + ",\"name\":" + quoted (parameter.name) + ",\"caption\":" + quoted (parameter.caption)
              + ",\"minimum\":" + number (parameter.minimum) + ",\"maximum\":" + number (parameter.maximum)
              + ",\"step\":" + number (parameter.step) + ",\"defaultValue\":" + number (parameter.defaultValue)
              + ",\"skew\":" + number (parameter.skew)
              + ",\"unit\":\"" + (parameter.unit == Params::Unit::decibels ? "decibels" : "percent") + "\""
              + ",\"drawbar\":" + (row < Params::numDrawbars ? "true" : "false") + "}";
    }
    text += "],\"presets\":[";
    const auto& presets = Presets::getFactoryPresets();
    for (size_t i = 0; i < presets.size(); ++i)
    {
        text += (i > 0 ? "," : "");
        // Each value is an [id, bits] pair, in the order the preset applies them.
        text += "{\"name\":" + quoted (presets[i].name) + ",\"values\":[";
        for (size_t v = 0; v < presets[i].values.size(); ++v)
            text += (v > 0 ? "," : "") + std::string ("[") + quoted (presets[i].values[v].first) + ","
                  + number (presets[i].values[v].second) + "]";
        text += "]}";
    }
    text += "]}";
    return text.c_str();
}

}
