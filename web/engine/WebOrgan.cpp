#include "WebOrgan.h"

#include "OrganEngine.h"
#include "ParameterTable.h"
#include "Presets.h"

#include <algorithm>
#include <array>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>

namespace
{
    // 1024 frames: eight of the Web Audio render quanta (128), and the native driver's block.
    constexpr int maxBlock = 1024;
    // A block's worth of MIDI: a full controller sweep on a few channels fits.
    constexpr int maxMessagesPerBlock = 512;

    struct WebOrgan
    {
        std::array<std::atomic<float>, Params::count> values {};
        Params::LiveValues live {};
        std::unique_ptr<OrganEngine> engine;
        juce::MidiBuffer midi;
        int queued = 0;
        float left[maxBlock] {};
        float right[maxBlock] {};

        explicit WebOrgan (double sampleRate)
        {
            for (size_t row = 0; row < Params::count; ++row)
            {
                values[row].store (Params::table[row].defaultValue);
                live[row] = &values[row];
            }
            engine = std::make_unique<OrganEngine> (live);
            engine->prepare (sampleRate);
            midi.ensureSize ((size_t) maxMessagesPerBlock * 16);
        }
    };

    std::unique_ptr<WebOrgan> organ;

    // JSON string text: the table's names are plain ASCII, but quote what JSON needs anyway.
    std::string quoted (const juce::String& text)
    {
        std::string out = "\"";
        for (const char c : text.toStdString())
        {
            if (c == '"' || c == '\\')
                out += '\\';
            out += c;
        }
        return out + "\"";
    }

    // A float as its bit pattern in decimal: exact, and no printf in the module (which cost it 23 KB);
    // the exporter turns it back into the float.
    std::string number (float value)
    {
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

extern "C"
{

int ruv_create (double sampleRate)
{
    if (! std::isfinite (sampleRate) || sampleRate < 8000.0 || sampleRate > 384000.0)
        return 0;
    organ = std::make_unique<WebOrgan> (sampleRate);
    return 1;
}

int ruv_max_block() { return maxBlock; }

int ruv_midi (int frame, int status, int data1, int data2)
{
    if (organ == nullptr || organ->queued >= maxMessagesPerBlock)
        return 0;
    const auto message = juce::MidiMessage ((juce::uint8) status, (juce::uint8) (data1 & 0x7F), (juce::uint8) (data2 & 0x7F));
    organ->midi.addEvent (message, std::clamp (frame, 0, maxBlock - 1));
    ++organ->queued;
    return 1;
}

void ruv_process (int frames)
{
    if (organ == nullptr)
        return;
    frames = std::clamp (frames, 0, maxBlock);
    float* channels[] { organ->left, organ->right };
    juce::AudioBuffer<float> buffer (channels, 2, frames); // refers to the arrays, allocates nothing
    organ->engine->process (buffer, organ->midi, 2);
    organ->midi.clear();
    organ->queued = 0;
}

float* ruv_left() { return organ != nullptr ? organ->left : nullptr; }
float* ruv_right() { return organ != nullptr ? organ->right : nullptr; }
float ruv_peak() { return organ != nullptr ? organ->engine->getPeak() : 0.0f; }

int ruv_parameter_count() { return (int) Params::count; }

void ruv_set (int row, float value)
{
    if (organ == nullptr || row < 0 || row >= (int) Params::count || ! std::isfinite (value))
        return;
    const auto& parameter = Params::table[(size_t) row];
    organ->values[(size_t) row].store (std::clamp (value, parameter.minimum, parameter.maximum));
}

float ruv_get (int row)
{
    if (organ == nullptr || row < 0 || row >= (int) Params::count)
        return 0.0f;
    return organ->values[(size_t) row].load();
}

void ruv_reset()
{
    if (organ != nullptr)
    {
        organ->engine->reset();
        organ->midi.clear();
        organ->queued = 0;
    }
}

void ruv_use_baseline_kernels()
{
    if (organ != nullptr)
        organ->engine->setKernels (SimdKernels::forInstructionSet (SimdKernels::InstructionSet::baseline));
}

const char* ruv_kernel_name()
{
    return organ != nullptr ? organ->engine->getKernels().name : "";
}

const char* ruv_describe()
{
    static std::string text;
    if (! text.empty())
        return text.c_str();

    text = "{\"parameters\":[";
    for (size_t row = 0; row < Params::count; ++row)
    {
        const auto& parameter = Params::table[row];
        text += (row > 0 ? "," : "");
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
