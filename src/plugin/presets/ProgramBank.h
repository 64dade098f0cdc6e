#pragma once

#include "plugin/presets/PresetLibrary.h"
#include "plugin/presets/ProgramChangeRecall.h"
#include "plugin/presets/ProgramTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <filesystem>
#include <functional>
#include <vector>

// Every preset the organ offers, with one owner: the four factory presets (the host's programs),
// the user's library, and the preset the box shows. Program Change reads the programs published
// from here (1 to 4 the factory presets, 5 to 128 the user's by number); every change to the
// library reaches them at once, and a change another instance made to the folder within two
// seconds. Message thread, but process() and, where a host calls it elsewhere, loadProgram().
class ProgramBank : private juce::Timer
{
public:
    // By row, in each parameter's own range; none: the preset leaves that parameter as it is.
    using Values = PresetFile::Values;

    struct FactoryPreset
    {
        juce::String name;
        Values values;
    };

    // What the box shows: a factory preset by index, or a user preset by its file.
    struct Selection
    {
        int factoryIndex = 0;
        juce::File userFile; // names a user preset when set

        bool isUser() const noexcept { return userFile != juce::File(); }
        bool operator== (const Selection& other) const noexcept
        {
            return isUser() ? userFile == other.userFile : ! other.isUser() && factoryIndex == other.factoryIndex;
        }
        bool operator!= (const Selection& other) const noexcept { return ! operator== (other); }
    };

    ProgramBank (juce::AudioProcessorValueTreeState& state, HostMoves& moves, bool controller127IsProgramChange,
                 juce::File folder = PresetLibrary::defaultFolder());
    ~ProgramBank() override;

    //==============================================================================
    // The host's programs: the factory presets, and the one loaded last (0 at first).
    const std::vector<FactoryPreset>& factoryPresets() const noexcept { return factory; }
    int getCurrentProgram() const noexcept { return currentProgram.load(); }

    // As a host's program change: the preset's values, told to the host with no gesture, the
    // others left as they are; it becomes the current program and, on the message thread's next
    // look, the shown preset. An index out of range changes nothing (false). A host may call this
    // off the message thread.
    bool loadProgram (int index);

    // After a factory preset's values were set: the processor tells the host.
    std::function<void()> onProgramLoaded;

    //==============================================================================
    // The box. Choosing loads the preset whether or not it was shown already, each value told to
    // the host as a hand on the control would (a gesture around it); a factory preset becomes the
    // current program as well.
    void chooseFactory (int index);
    void chooseUser (const juce::File& file);

    const Selection& selection();
    const PresetLibrary::Entry* shownUserPreset() { return selection().isUser() ? presets.find (shown.userFile) : nullptr; }

    // Whether a value the shown preset sets is not what the parameter holds now: the box marks it.
    bool differsFromShown();

    // A program recalled by Program Change since the last call becomes the shown preset; true when
    // one was recalled.
    bool showRecalled();

    //==============================================================================
    // The user's library.
    const PresetLibrary& library() const noexcept { return presets; }

    // Reads the folder again (a file copied in by hand appears).
    void refresh();

    // Reads it again only when a file was added, removed or renamed there since the last read
    // (by another instance of the organ, or by hand); true when it did.
    bool refreshIfFolderChanged();

    // The current values as a preset; a new or renamed preset becomes the shown one, a deleted
    // one leaves the box on the current program. Each updates the program table.
    std::optional<juce::File> saveAsNew (const juce::String& name);
    bool save (const juce::File& file);
    std::optional<juce::File> rename (const juce::File& file, const juce::String& newName);
    bool setProgram (const juce::File& file, std::optional<int> program);
    bool remove (const juce::File& file);

    ProgramChangeRecall& programChanges() noexcept { return recall; }
    const ProgramChangeRecall& programChanges() const noexcept { return recall; }

    // Audio thread.
    void process (const juce::MidiBuffer& midi) noexcept { recall.process (midi); }

private:
    enum class Gestures { none, around };

    juce::AudioProcessorValueTreeState& state;
    std::array<juce::RangedAudioParameter*, Params::count> parameters {};
    const std::vector<FactoryPreset> factory;
    PresetLibrary presets;
    ProgramTable programs;
    ProgramChangeRecall recall;
    std::atomic<int> currentProgram { 0 };
    std::atomic<int> programLoads { 0 }; // by loadProgram, which a host may call off the message thread
    int programLoadsShown = 0;
    Selection shown;
    int shownRecallCount = 0;

    // The folder's modification time when it was last read, to the file system's own precision
    // (the framework's file times keep whole seconds on Linux).
    std::filesystem::file_time_type folderTimeRead {};
    std::filesystem::file_time_type folderTime() const;

    bool loadFactory (int index, Gestures gestures); // a factory preset as the current program
    void apply (const Values& values, Gestures gestures);
    void show (Selection selection);
    const Values* shownValues();
    PresetLibrary::Values currentValues() const;
    void publishPrograms();
    void timerCallback() override { refreshIfFolderChanged(); }
};
