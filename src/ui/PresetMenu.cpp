// The preset box: the factory presets, then the user's own with their program numbers; its menu
// and the naming field.
#include "ui/PluginEditor.h"

#include "engine/Presets.h"

namespace
{
    // Appended to the two items that open the naming field before anything is saved.
    const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

    // "5  Slow Ballad", or the name alone for a preset without a number.
    juce::String itemText (const PresetFile::Preset& preset)
    {
        return preset.program.has_value() ? juce::String (*preset.program) + "  " + preset.name : preset.name;
    }
}

// Factory preset i gets item id i + 1, so id 0 (no selection) is never used. User preset k gets
// firstUserItem + k, and listedUserPresets[k] holds its file, which lets a chosen id be mapped
// back to a file. The box is rebuilt from scratch on every call.
void OrganEditor::fillPresetBox()
{
    presetBox.clear (juce::dontSendNotification);

    const auto& factory = Presets::getFactoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        presetBox.addItem (factory[i].name, (int) i + 1);

    // Cleared together with the items, so its positions always match the ids added below.
    listedUserPresets.clear();
    const auto& user = organ.presets.library().getEntries();
    if (! user.empty())
        presetBox.addSeparator();
    for (const auto& entry : user)
    {
        presetBox.addItem (itemText (entry.preset), firstUserItem + (int) listedUserPresets.size());
        listedUserPresets.push_back (entry.file);
    }

    // Without notification: opening the window must not reload the program.
    int shown = organ.processor.getCurrentProgram() + 1;
    // A chosen user preset takes precedence over the current program. For example, with program 2
    // current the box shows id 3, unless the chosen file is the third user entry, in which case it
    // shows firstUserItem + 2. A chosen file that is no longer listed leaves the factory id shown.
    if (const auto* chosen = organ.presets.chosen())
        for (size_t i = 0; i < listedUserPresets.size(); ++i)
            if (listedUserPresets[i] == chosen->file)
                shown = firstUserItem + (int) i;
    presetBox.setSelectedId (shown, juce::dontSendNotification);
}

// Ids from firstUserItem up are mapped back through listedUserPresets and looked up again in the
// library, so a stale index or a file gone since the last fill chooses nothing. Id 0 does nothing.
void OrganEditor::choosePresetFromBox()
{
    const int id = presetBox.getSelectedId();
    auto& presets = organ.presets;

    if (id >= firstUserItem)
    {
        const auto index = (size_t) (id - firstUserItem);
        if (const auto* entry = index < listedUserPresets.size() ? presets.library().find (listedUserPresets[index]) : nullptr)
            presets.choose (*entry);
    }
    else if (id > 0)
    {
        // The user choice is dropped before switching program, so a later fill shows the factory
        // item.
        presets.setChosen ({});
        organ.processor.setCurrentProgram (id - 1);
    }
}

// A program recalled by Program Change shows in the box as if it had been chosen there.
void OrganEditor::showRecalledPreset()
{
    // The recall count is stored as handled before acting, whether or not the program matches
    // anything.
    auto& presets = organ.presets;
    shownRecallCount = presets.programChanges().recallCount();
    const int program = presets.programChanges().lastRecalled();

    // Program numbers from 1 to the factory count are used directly as box ids (program 3 selects
    // id 3). Any other number is looked up among the user presets' numbers, and a number held by
    // nothing changes nothing.
    if (program >= 1 && program <= (int) Presets::getFactoryPresets().size())
    {
        presets.setChosen ({});
        presetBox.setSelectedId (program, juce::dontSendNotification);
    }
    else if (const auto* entry = presets.library().findProgram (program))
    {
        presets.setChosen (entry->file);
        // A refill, rather than setSelectedId, because the selected id comes from the chosen file.
        fillPresetBox();
    }
}

juce::PopupMenu OrganEditor::presetMenu() const
{
    const auto& presets = organ.presets;
    const auto* chosen = presets.chosen(); // factory presets are never overwritten, renamed or deleted
    const bool isUser = chosen != nullptr;

    juce::PopupMenu numbers;
    // Greyed out for a factory preset; ticked when the chosen user preset has no number.
    numbers.addItem (noNumberItem, "None", isUser, isUser && ! chosen->preset.program.has_value());
    for (int number = PresetFile::firstUserProgram; number <= PresetFile::lastProgram; ++number)
    {
        const auto* holder = presets.library().findProgram (number);
        // A number is enabled when it is free or already held by the chosen preset, and ticked
        // only in the latter case. Its id is firstNumberItem + number, and choosePresetItem
        // subtracts that offset to recover the number.
        numbers.addItem (firstNumberItem + number, juce::String (number), isUser && (holder == nullptr || holder == chosen),
                         isUser && holder == chosen);
    }

    juce::PopupMenu menu;
    menu.addItem (saveAsNewItem, "Save as new preset" + ellipsis);
    menu.addItem (saveItem, "Save", isUser);
    menu.addItem (renameItem, "Rename" + ellipsis, isUser);
    menu.addItem (deleteItem, "Delete", isUser);
    menu.addSubMenu ("Program number", numbers, isUser);
    menu.addSeparator();
    menu.addItem (showFolderItem, "Show presets folder");
    menu.addItem (programChangeItem, "Recall presets by Program Change", true, presets.programChanges().isEnabled());
    return menu;
}

void OrganEditor::choosePresetItem (int item)
{
    auto& presets = organ.presets;
    const auto* chosen = presets.chosen();
    // Captured now, so the naming callbacks act on the preset chosen when the menu was used.
    const auto chosenFile = chosen != nullptr ? chosen->file : juce::File();

    // Save as new and Rename return the resulting file, if any; that file becomes the chosen
    // preset before the box is refilled.
    const auto named = [this] (std::optional<juce::File> file)
    {
        if (file.has_value())
            organ.presets.setChosen (*file);
        fillPresetBox();
    };

    switch (item)
    {
        case saveAsNewItem:
            presetNameField.ask ("Save as new preset", {}, [this, named] (const juce::String& name)
            {
                named (organ.presets.saveAsNew (name));
            });
            // No refill here: the callback refills once a name is given, and Cancel leaves the box
            // as it was.
            return;

        case renameItem:
            if (chosen != nullptr)
                presetNameField.ask ("Rename preset", chosen->preset.name, [this, named, chosenFile] (const juce::String& name)
                {
                    named (organ.presets.rename (chosenFile, name));
                });
            return;

        case saveItem:      if (chosen != nullptr) presets.save (chosenFile); break;
        // The chosen preset is cleared as well, so nothing still points at the removed file.
        case deleteItem:    if (chosen != nullptr) { presets.remove (chosenFile); presets.setChosen ({}); } break;
        case noNumberItem:  if (chosen != nullptr) presets.setProgram (chosenFile, std::nullopt); break;
        case showFolderItem:
            // Created first, so the folder can be opened before any preset has been saved.
            presets.library().getFolder().createDirectory();
            presets.library().getFolder().startAsProcess();
            return;
        case programChangeItem:
            // This only flips a setting; the box's contents do not change, so there is no refill.
            presets.programChanges().setEnabled (! presets.programChanges().isEnabled());
            return;
        default:
            // Ids above firstNumberItem are program numbers; None has its own id and is handled
            // above.
            if (chosen != nullptr && item > firstNumberItem)
                presets.setProgram (chosenFile, item - firstNumberItem);
            break;
    }
    fillPresetBox();
}
