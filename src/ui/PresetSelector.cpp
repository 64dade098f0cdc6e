/*
 * Keeps a preset box in step with a ProgramBank. fill rebuilds the items from the bank's factory
 * presets and user library, then selects what the bank reports as shown. choose and the menu items
 * change the bank and then refill. update, called from the editor's timer, refills when the bank
 * reports a recall or its selection differs from the one last filled; otherwise it only refreshes
 * the box's mark. The naming field covers the whole selector while it asks and hands the typed
 * name to a callback that changes the bank.
 */
#include "ui/PresetSelector.h"

namespace
{
    const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

    // "5  Slow Ballad", or the name alone for a preset without a number.
    juce::String itemText (const PresetFile::Preset& preset)
    {
        return preset.program.has_value() ? juce::String (*preset.program) + "  " + preset.name : preset.name;
    }
}

PresetSelector::PresetSelector (ProgramBank& bankToShow) : bank (bankToShow)
{
    // The selector itself ignores clicks while its children still get them, so the empty area
    // beside the box does not swallow clicks.
    setInterceptsMouseClicks (false, true);

    addAndMakeVisible (presetBox);
    addChildComponent (presetNameField);
    fill();

    presetBox.onChange = [this] { choose (presetBox.getSelectedId()); };
    // Choosing the item already shown runs choose again, which recalls that preset once more.
    presetBox.onChosenAgain = [this] (int itemId) { choose (itemId); };
    // The bank is refreshed and the box refilled just before the list opens, so the list reflects
    // the bank at that moment.
    presetBox.onListOpening = [this] { bank.refresh(); fill(); };
    presetBox.onContextMenu = [this]
    {
        // The menu is asynchronous, so the selector may be gone when it closes; item 0 means it
        // was dismissed.
        menu().showMenuAsync (juce::PopupMenu::Options().withTargetComponent (presetBox),
                              [safe = juce::Component::SafePointer<PresetSelector> (this)] (int item)
                              {
                                  if (safe != nullptr && item != 0)
                                      safe->chooseMenuItem (item);
                              });
    };
}

void PresetSelector::resized()
{
    presetNameField.setBounds (getLocalBounds());
    // The box sits at the right, boxWidth wide and inset 4 px horizontally and 14 px vertically;
    // the naming field takes the whole area.
    presetBox.setBounds (getLocalBounds().removeFromRight (boxWidth).reduced (4, 14));
}

void PresetSelector::fill()
{
    presetBox.clear (juce::dontSendNotification);

    const auto& factory = bank.factoryPresets();
    for (size_t i = 0; i < factory.size(); ++i)
        presetBox.addItem (factory[i].name, (int) i + 1);

    listedUserPresets.clear();
    const auto& user = bank.library().getEntries();
    if (! user.empty())
        presetBox.addSeparator();
    for (const auto& entry : user)
    {
        presetBox.addItem (itemText (entry.preset), firstUserItem + (int) listedUserPresets.size());
        listedUserPresets.push_back (entry.file);
    }

    // Without notification: opening the window must not reload the preset.
    const auto& shown = bank.selection();
    // Stored so update can tell when the bank's selection has moved on since this fill.
    filled = shown;
    // The factory id is the default, and a matching user file replaces it. For example, a user
    // selection that is the third listed entry shows as firstUserItem + 2.
    int shownId = shown.factoryIndex + 1;
    for (size_t i = 0; i < listedUserPresets.size(); ++i)
        if (shown.isUser() && listedUserPresets[i] == shown.userFile)
            shownId = firstUserItem + (int) i;
    presetBox.setSelectedId (shownId, juce::dontSendNotification);

    // Marks the box when the bank reports that the sound differs from the preset shown.
    presetBox.setMarked (bank.differsFromShown());
}

void PresetSelector::choose (int itemId)
{
    if (itemId >= firstUserItem)
    {
        // An id beyond the listed presets chooses nothing.
        const auto index = (size_t) (itemId - firstUserItem);
        if (index < listedUserPresets.size())
            bank.chooseUser (listedUserPresets[index]);
    }
    else if (itemId > 0)
    {
        bank.chooseFactory (itemId - 1);
    }
    // Refilled in every case, so the box shows what the bank actually selected.
    fill();
}

void PresetSelector::update()
{
    if (bank.showRecalled() || bank.selection() != filled)
        fill();
    else
        presetBox.setMarked (bank.differsFromShown());
}

juce::PopupMenu PresetSelector::menu()
{
    // Null while a factory preset is shown, which disables the edit items and the number submenu.
    const auto* chosen = bank.shownUserPreset(); // factory presets are never overwritten, renamed or deleted
    const bool isUser = chosen != nullptr;

    juce::PopupMenu numbers;
    numbers.addItem (noNumberItem, "None", isUser, isUser && ! chosen->preset.program.has_value());
    for (int number = PresetFile::firstUserProgram; number <= PresetFile::lastProgram; ++number)
    {
        const auto* holder = bank.library().findProgram (number);
        // A number is enabled if free or held by the shown preset, and ticked only when held by
        // it. The id is firstNumberItem + number.
        numbers.addItem (firstNumberItem + number, juce::String (number), isUser && (holder == nullptr || holder == chosen),
                         isUser && holder == chosen);
    }

    juce::PopupMenu items;
    items.addItem (saveAsNewItem, "Save as new preset" + ellipsis);
    items.addItem (saveItem, "Save", isUser);
    items.addItem (renameItem, "Rename" + ellipsis, isUser);
    items.addItem (deleteItem, "Delete", isUser);
    items.addSubMenu ("Program number", numbers, isUser);
    items.addSeparator();
    items.addItem (showFolderItem, "Show presets folder");
    items.addItem (programChangeItem, "Recall presets by Program Change", true, bank.programChanges().isEnabled());
    return items;
}

void PresetSelector::chooseMenuItem (int item)
{
    const auto* chosen = bank.shownUserPreset();
    // Captured before the field opens, so Rename acts on the preset that was shown when the menu
    // was used.
    const auto chosenFile = chosen != nullptr ? chosen->file : juce::File();

    switch (item)
    {
        case saveAsNewItem:
            presetNameField.ask ("Save as new preset", {}, [this] (const juce::String& name)
            {
                bank.saveAsNew (name);
                fill();
            });
            return;

        case renameItem:
            if (chosen != nullptr)
                presetNameField.ask ("Rename preset", chosen->preset.name, [this, chosenFile] (const juce::String& name)
                {
                    bank.rename (chosenFile, name);
                    fill();
                });
            return;

        case saveItem:      if (chosen != nullptr) bank.save (chosenFile); break;
        case deleteItem:    if (chosen != nullptr) bank.remove (chosenFile); break;
        case noNumberItem:  if (chosen != nullptr) bank.setProgram (chosenFile, std::nullopt); break;
        case showFolderItem:
            bank.library().getFolder().createDirectory();
            // Created first, so the folder can be opened before any preset exists.
            bank.library().getFolder().startAsProcess();
            return;
        case programChangeItem:
            bank.programChanges().setEnabled (! bank.programChanges().isEnabled());
            return;
        default:
            // Ids above firstNumberItem carry the program number itself.
            if (chosen != nullptr && item > firstNumberItem)
                bank.setProgram (chosenFile, item - firstNumberItem);
            break;
    }
    // Save, Delete and number changes all refill, so names, numbers and the selection stay
    // current.
    fill();
}
