#pragma once

#include "plugin/presets/PresetLibrary.h"
#include "plugin/presets/ProgramChangeRecall.h"
#include "plugin/presets/ProgramTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <filesystem>

// The organ's presets beyond the host's four factory programs: the user's library, and the
// programs Program Change recalls (1 to 4 the factory presets, 5 to 128 the user's by number).
// Every change to the library reaches the program table at once, and a change another instance
// made to the folder within two seconds. Message thread, but process().
class UserPresets : private juce::Timer
{
public:
    UserPresets (juce::AudioProcessorValueTreeState& state, HostMoves& moves, bool controller127IsProgramChange,
                 juce::File folder = PresetLibrary::defaultFolder());
    ~UserPresets() override;

    const PresetLibrary& library() const noexcept { return presets; }

    // Reads the folder again (a file copied in by hand appears).
    void refresh();

    // Reads it again only when a file was added, removed or renamed there since the last read
    // (by another instance of the organ, or by hand); true when it did.
    bool refreshIfFolderChanged();

    // The current values as a preset; each updates the program table.
    std::optional<juce::File> saveAsNew (const juce::String& name);
    bool save (const juce::File& file);
    std::optional<juce::File> rename (const juce::File& file, const juce::String& newName);
    bool setProgram (const juce::File& file, std::optional<int> program);
    bool remove (const juce::File& file);

    // Sets what the preset holds, as a hand on each control would, and remembers it as chosen.
    void choose (const PresetLibrary::Entry& entry);

    // The user preset last chosen, saved or recalled, which the preset box shows; none after a
    // factory preset.
    const PresetLibrary::Entry* chosen() const { return presets.find (chosenFile); }
    void setChosen (const juce::File& file) { chosenFile = file; }

    ProgramChangeRecall& programChanges() noexcept { return recall; }
    const ProgramChangeRecall& programChanges() const noexcept { return recall; }

    // Audio thread.
    void process (const juce::MidiBuffer& midi) noexcept { recall.process (midi); }

private:
    juce::AudioProcessorValueTreeState& state;
    PresetLibrary presets;
    ProgramTable programs;
    ProgramChangeRecall recall;
    juce::File chosenFile;

    // The folder's modification time when it was last read, to the file system's own precision
    // (the framework's file times keep whole seconds on Linux).
    std::filesystem::file_time_type folderTimeRead {};
    std::filesystem::file_time_type folderTime() const;

    PresetLibrary::Values currentValues() const;
    void publishPrograms();
    void timerCallback() override { refreshIfFolderChanged(); }
};
