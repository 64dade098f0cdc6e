#pragma once

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// The standalone program's memory of its MIDI inputs as one settings value: which inputs it has
// seen, in the order first seen, and whether the user has each on.
namespace MidiInputSettingsText
{
    // More than this many entries is not a setup but a broken value.
    constexpr size_t maxEntries = 256;

    struct Entry
    {
        juce::String identifier;
        bool on = false;
    };

    // None for anything not written by format(): empty, broken or foreign text.
    std::optional<std::vector<Entry>> parse (const juce::String& text);
    juce::String format (const std::vector<Entry>& entries);
}
