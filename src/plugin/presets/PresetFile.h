#pragma once

#include "engine/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <optional>

// One user preset as its file holds it: a small JSON text a person can read and edit.
//
//   { "format": "RUV AZOZU preset", "version": 1, "name": "Slow Ballad", "program": 5,
//     "values": { "bar1": 0.8, ..., "volume": -10.0 } }
//
// Values are in each parameter's own range (percent as 0..1, volume in dB), keyed by parameter ID.
namespace PresetFile
{
    constexpr int formatVersion = 1;
    constexpr const char* extension = ".ruvpreset";

    // User presets take program numbers 5 to 128; 1 to 4 are the factory presets.
    constexpr int firstUserProgram = 5, lastProgram = 128;

    // Larger files are not presets: no more is read of them, whatever size the file system says.
    constexpr juce::int64 maxFileBytes = 64 * 1024;

    // By parameter row, in the parameter's range; none: left as it is.
    using Values = std::array<std::optional<float>, Params::count>;

    struct Preset
    {
        juce::String name;
        std::optional<int> program; // 5..128, or none
        Values values;
    };

    juce::String toText (const Preset& preset);

    // What is sound in a preset's text, value by value: unknown IDs, wrong types and non-finite
    // numbers are left out, values out of range are clamped, a program number outside 5..128 is
    // dropped and a missing or empty name is none. None for text that is no preset at all (not
    // JSON, another format, a later version, no values).
    std::optional<Preset> fromText (const juce::String& text);

    // A file name for a preset's name that every file system takes: no separators or characters
    // Windows refuses, no reserved device names, no trailing dots or spaces, at most 64 characters.
    juce::String safeFileName (const juce::String& name);
}
