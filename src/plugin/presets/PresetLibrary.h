#pragma once

#include "plugin/presets/PresetFile.h"

#include <optional>
#include <vector>

// The user's own presets: one file each in one folder per user, which the VST3, the LV2 and the
// standalone program on this machine share. Message thread only; the folder is read when asked
// (rescan), never on the audio thread.
//
// Program numbers are kept in the files, so adding or deleting a preset never renumbers another.
// Two files claiming one number: the first in name order keeps it, the other has none.
class PresetLibrary
{
public:
    struct Entry
    {
        juce::File file;
        PresetFile::Preset preset;   // its program: the number it keeps, after the clashes
    };

    using Values = std::array<float, Params::count>; // each in its parameter's range

    // Linux: $XDG_DATA_HOME (or ~/.local/share)/DAV Iravo/RUV AZOZU/Presets;
    // Windows: %APPDATA%\DAV Iravo\RUV AZOZU\Presets; anywhere: $RUV_AZOZU_PRESETS when it is set.
    static juce::File defaultFolder();

    explicit PresetLibrary (juce::File folder = defaultFolder());

    const juce::File& getFolder() const noexcept { return folder; }

    // Reads the folder again: every preset file that reads as one, in name order. Entries that do
    // not (garbage, too large, another format, anything but a regular file: pipes, devices,
    // folders) are left out unread and left alone, so a scan never waits on or floods from one.
    void rescan();
    const std::vector<Entry>& getEntries() const noexcept { return entries; }
    const Entry* find (const juce::File& file) const;
    const Entry* findProgram (int program) const;

    // The lowest program number from 5 to 128 no preset keeps.
    std::optional<int> lowestFreeProgram() const;

    // Each writes a whole new file and then renames it over the old one, so a crash or a full disk
    // leaves the old preset as it was; each reads the folder again. None / false when the write
    // failed.
    std::optional<juce::File> saveAsNew (const juce::String& name, const Values& values);
    bool save (const juce::File& file, const Values& values);
    std::optional<juce::File> rename (const juce::File& file, const juce::String& newName);
    bool setProgram (const juce::File& file, std::optional<int> program); // the number must be free
    bool remove (const juce::File& file);

private:
    juce::File folder;
    std::vector<Entry> entries;

    // A file for the name no other file in the folder has, letter case aside.
    juce::File unusedFileFor (const juce::String& name, const juce::File& except = {}) const;
    bool write (const juce::File& file, const PresetFile::Preset& preset) const;
};
