#include "plugin/presets/ProgramBank.h"

#include "engine/Presets.h"

namespace
{
    // The factory table names its values by parameter ID; the bank keeps them by row.
    std::vector<ProgramBank::FactoryPreset> factoryByRow()
    {
        std::vector<ProgramBank::FactoryPreset> byRow;
        for (const auto& preset : Presets::getFactoryPresets())
        {
            ProgramBank::FactoryPreset& row = byRow.emplace_back();
            row.name = preset.name;
            for (const auto& [id, value] : preset.values)
                if (const auto index = Params::indexOf (id.toStdString()); index != Params::count)
                    row.values[index] = value;
        }
        return byRow;
    }
}

ProgramBank::ProgramBank (juce::AudioProcessorValueTreeState& stateToUse, HostMoves& moves, bool controller127IsProgramChange,
                          juce::File folder)
    : state (stateToUse), factory (factoryByRow()), presets (std::move (folder)),
      recall (programs, moves, controller127IsProgramChange)
{
    for (size_t row = 0; row < Params::count; ++row)
        parameters[row] = state.getParameter (Params::table[row].id);

    publishPrograms();
    startTimer (2000);
}

// The folder timer stops before the members its callback reads are destroyed: a host may delete
// the plug-in off its message thread (the framework's LV2 wrapper runs a message thread of its
// own), where the timer could otherwise fire into a half-destroyed object.
ProgramBank::~ProgramBank()
{
    stopTimer();
}

//==============================================================================
bool ProgramBank::loadProgram (int index)
{
    if (! loadFactory (index, Gestures::none))
        return false;
    ++programLoads; // the box shows it on the message thread's next look
    return true;
}

void ProgramBank::chooseFactory (int index)
{
    if (loadFactory (index, Gestures::around))
        show ({ index, {} });
}

bool ProgramBank::loadFactory (int index, Gestures gestures)
{
    if (index < 0 || index >= (int) factory.size())
        return false;

    currentProgram = index;
    apply (factory[(size_t) index].values, gestures);
    if (onProgramLoaded != nullptr)
        onProgramLoaded();
    return true;
}

void ProgramBank::chooseUser (const juce::File& file)
{
    if (const auto* entry = presets.find (file))
    {
        show ({ currentProgram.load(), file });
        apply (entry->preset.values, Gestures::around);
    }
}

void ProgramBank::apply (const Values& values, Gestures gestures)
{
    for (size_t row = 0; row < Params::count; ++row)
        if (const auto value = values[row]; value.has_value() && parameters[row] != nullptr)
        {
            auto& parameter = *parameters[row];
            if (gestures == Gestures::around)
                parameter.beginChangeGesture();
            parameter.setValueNotifyingHost (parameter.convertTo0to1 (*value));
            if (gestures == Gestures::around)
                parameter.endChangeGesture();
        }
}

void ProgramBank::show (Selection selection)
{
    programLoadsShown = programLoads.load(); // a host's load before this is older news
    shown = std::move (selection);
}

// A program the host loaded since the last look is what the box shows now.
const ProgramBank::Selection& ProgramBank::selection()
{
    if (const int loads = programLoads.load(); loads != programLoadsShown)
    {
        programLoadsShown = loads;
        shown = { currentProgram.load(), {} };
    }
    return shown;
}

const ProgramBank::Values* ProgramBank::shownValues()
{
    if (const auto* entry = shownUserPreset())
        return &entry->preset.values;
    return selection().isUser() ? nullptr : &factory[(size_t) shown.factoryIndex].values;
}

bool ProgramBank::differsFromShown()
{
    const auto* values = shownValues();
    if (values == nullptr)
        return false;

    for (size_t row = 0; row < Params::count; ++row)
        if (const auto value = (*values)[row]; value.has_value() && parameters[row] != nullptr)
        {
            // Compared as the parameter holds them: a preset's value is snapped to the range when set.
            const auto& parameter = *parameters[row];
            if (std::abs (parameter.getValue() - parameter.convertTo0to1 (*value)) > 1.0e-6f)
                return true;
        }
    return false;
}

bool ProgramBank::showRecalled()
{
    if (recall.recallCount() == shownRecallCount)
        return false;

    shownRecallCount = recall.recallCount();
    const int program = recall.lastRecalled();
    if (program >= 1 && program <= (int) factory.size())
        show ({ program - 1, {} });
    else if (const auto* entry = presets.findProgram (program))
        show ({ currentProgram.load(), entry->file });
    return true;
}

//==============================================================================
void ProgramBank::refresh()
{
    // The time from before the read: a file another instance writes during it is read next tick.
    const auto timeBeforeReading = folderTime();
    presets.rescan();
    publishPrograms();
    folderTimeRead = timeBeforeReading;
}

bool ProgramBank::refreshIfFolderChanged()
{
    if (folderTime() == folderTimeRead)
        return false;
    refresh();
    return true;
}

std::optional<juce::File> ProgramBank::saveAsNew (const juce::String& name)
{
    auto file = presets.saveAsNew (name, currentValues());
    publishPrograms();
    if (file.has_value())
        show ({ currentProgram.load(), *file });
    return file;
}

bool ProgramBank::save (const juce::File& file)
{
    const bool saved = presets.save (file, currentValues());
    publishPrograms();
    return saved;
}

std::optional<juce::File> ProgramBank::rename (const juce::File& file, const juce::String& newName)
{
    auto renamed = presets.rename (file, newName);
    publishPrograms();
    if (renamed.has_value())
        show ({ currentProgram.load(), *renamed });
    return renamed;
}

bool ProgramBank::setProgram (const juce::File& file, std::optional<int> program)
{
    const bool set = presets.setProgram (file, program);
    publishPrograms();
    return set;
}

bool ProgramBank::remove (const juce::File& file)
{
    const bool removed = presets.remove (file);
    publishPrograms();
    if (removed && selection().userFile == file)
        show ({ currentProgram.load(), {} });
    return removed;
}

std::filesystem::file_time_type ProgramBank::folderTime() const
{
    std::error_code error; // no folder yet: the earliest time, and no error
    return std::filesystem::last_write_time (std::filesystem::u8path (presets.getFolder().getFullPathName().toStdString()), error);
}

PresetLibrary::Values ProgramBank::currentValues() const
{
    PresetLibrary::Values values {};
    for (size_t row = 0; row < Params::count; ++row)
        values[row] = state.getRawParameterValue (Params::table[row].id)->load();
    return values;
}

// Program n: the factory presets' listed values (the others stay, as choosing one in the box
// leaves them), then the user's presets by their numbers; every other number is empty.
void ProgramBank::publishPrograms()
{
    folderTimeRead = folderTime(); // our own change is no news to us

    std::array<ProgramTable::Program, ProgramTable::numPrograms> table {};
    const auto set = [this] (ProgramTable::Program& program, const Values& values)
    {
        for (size_t row = 0; row < Params::count; ++row)
            if (const auto value = values[row])
            {
                program.normalised[row] = parameters[row]->convertTo0to1 (*value);
                program.rows |= 1u << row;
            }
    };

    for (size_t index = 0; index < factory.size() && index < table.size(); ++index)
        set (table[index], factory[index].values);

    for (const auto& entry : presets.getEntries())
        if (const auto program = entry.preset.program)
            set (table[(size_t) *program - 1], entry.preset.values);

    for (int program = 1; program <= ProgramTable::numPrograms; ++program)
        programs.publish (program, table[(size_t) program - 1]);
}
