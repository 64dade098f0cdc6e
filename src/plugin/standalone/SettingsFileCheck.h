#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// The standalone program's settings file is the framework's: it reads the whole file on the
// message thread before the organ exists. Anything else standing under its name would hold the
// start forever (a named pipe waits for a writer) or read until the memory is gone (a link to
// /dev/zero), and a file far larger than any settings file holds it for seconds. Such an entry is
// set aside under a name of its own before the framework looks, so the program starts with fresh
// settings and the entry stays as it was.
namespace SettingsFileCheck
{
    // The largest settings file read: the organ's state and the audio setup take a few KB.
    constexpr juce::int64 maxBytes = 16 * 1024 * 1024;

    // Where the framework's standalone wrapper keeps the settings of a program of this name.
    juce::File location (const juce::String& programName);

    // Moves the entry at the file's place aside (to "<name>.unreadable", numbered if taken) unless
    // it is missing or a regular file within the bound; the new place, or none when left alone.
    std::optional<juce::File> setAsideIfUnreadable (const juce::File& settings);
}
