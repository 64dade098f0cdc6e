#include "plugin/presets/UserPresets.h"

#include "engine/Presets.h"

UserPresets::UserPresets (juce::AudioProcessorValueTreeState& stateToUse, HostMoves& moves, bool controller127IsProgramChange,
                          juce::File folder)
    : state (stateToUse), presets (std::move (folder)), recall (programs, moves, controller127IsProgramChange)
{
    publishPrograms();
    startTimer (2000);
}

// The folder timer stops before the members its callback reads are destroyed: a host may delete
// the plug-in off its message thread (the framework's LV2 wrapper runs a message thread of its
// own), where the timer could otherwise fire into a half-destroyed object.
UserPresets::~UserPresets()
{
    stopTimer();
}

void UserPresets::refresh()
{
    // The time from before the read: a file another instance writes during it is read next tick.
    const auto timeBeforeReading = folderTime();
    presets.rescan();
    publishPrograms();
    folderTimeRead = timeBeforeReading;
}

bool UserPresets::refreshIfFolderChanged()
{
    if (folderTime() == folderTimeRead)
        return false;
    refresh();
    return true;
}

std::optional<juce::File> UserPresets::saveAsNew (const juce::String& name)
{
    auto file = presets.saveAsNew (name, currentValues());
    publishPrograms();
    return file;
}

bool UserPresets::save (const juce::File& file)
{
    const bool saved = presets.save (file, currentValues());
    publishPrograms();
    return saved;
}

std::optional<juce::File> UserPresets::rename (const juce::File& file, const juce::String& newName)
{
    auto renamed = presets.rename (file, newName);
    publishPrograms();
    return renamed;
}

bool UserPresets::setProgram (const juce::File& file, std::optional<int> program)
{
    const bool set = presets.setProgram (file, program);
    publishPrograms();
    return set;
}

bool UserPresets::remove (const juce::File& file)
{
    const bool removed = presets.remove (file);
    publishPrograms();
    return removed;
}

void UserPresets::choose (const PresetLibrary::Entry& entry)
{
    chosenFile = entry.file;
    for (size_t row = 0; row < Params::count; ++row)
        if (const auto value = entry.preset.values[row])
            if (auto* parameter = state.getParameter (Params::table[row].id))
            {
                parameter->beginChangeGesture();
                parameter->setValueNotifyingHost (parameter->convertTo0to1 (*value));
                parameter->endChangeGesture();
            }
}

std::filesystem::file_time_type UserPresets::folderTime() const
{
    std::error_code error; // no folder yet: the earliest time, and no error
    return std::filesystem::last_write_time (std::filesystem::u8path (presets.getFolder().getFullPathName().toStdString()), error);
}

PresetLibrary::Values UserPresets::currentValues() const
{
    PresetLibrary::Values values {};
    for (size_t row = 0; row < Params::count; ++row)
        values[row] = state.getRawParameterValue (Params::table[row].id)->load();
    return values;
}

// Program n: the factory presets' listed values (the others stay, as choosing one in the box
// leaves them), then the user's presets by their numbers; every other number is empty.
void UserPresets::publishPrograms()
{
    folderTimeRead = folderTime(); // our own change is no news to us

    std::array<ProgramTable::Program, ProgramTable::numPrograms> table {};
    const auto set = [this] (ProgramTable::Program& program, size_t row, float value)
    {
        program.normalised[row] = state.getParameter (Params::table[row].id)->convertTo0to1 (value);
        program.rows |= 1u << row;
    };

    const auto& factory = Presets::getFactoryPresets();
    for (size_t index = 0; index < factory.size() && index < table.size(); ++index)
        for (const auto& [id, value] : factory[index].values)
            if (const auto row = Params::indexOf (id.toStdString()); row != Params::count)
                set (table[index], row, value);

    for (const auto& entry : presets.getEntries())
        if (const auto program = entry.preset.program)
            for (size_t row = 0; row < Params::count; ++row)
                if (const auto value = entry.preset.values[row])
                    set (table[(size_t) *program - 1], row, *value);

    for (int program = 1; program <= ProgramTable::numPrograms; ++program)
        programs.publish (program, table[(size_t) program - 1]);
}
