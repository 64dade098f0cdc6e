#pragma once

#include "plugin/presets/ProgramBank.h"
#include "ui/EditorControls.h"
#include "ui/PresetNameField.h"

// The header's preset box with its menu and the naming field the menu opens: the factory
// presets, then the user's own with their program numbers, as the program bank holds them.
// Choosing an entry loads it, the one shown included; a registration changed since its preset
// was loaded shows a mark after the preset's name. The component spans the box and the room the
// naming field takes to its left while it asks; clicks outside the two fall through to what lies
// under it.
class PresetSelector : public juce::Component
{
public:
    // The box's menu (right click, or Shift+F10 on the box): the user's presets and the Program
    // Change switch; choosing "Program number" items sets firstNumberItem + the number.
    enum MenuItem { saveAsNewItem = 1, saveItem, renameItem, deleteItem, showFolderItem, programChangeItem,
                    noNumberItem, firstNumberItem = 1000 };

    explicit PresetSelector (ProgramBank& bank);

    juce::PopupMenu menu();
    void chooseMenuItem (int item);

    // What the bank shows now: a program recalled by Program Change, the mark. Called on the
    // editor's timer.
    void update();

    rir::ui::PresetBox& box() noexcept { return presetBox; }
    rir::ui::PresetNameField& nameField() noexcept { return presetNameField; }

    // The box's width at the right of the component.
    void setBoxWidth (int width) { boxWidth = width; resized(); }
    void resized() override;

    // Not an element of its own: a screen reader meets the box (and the field while it asks).
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

private:
    // The user's presets listed in the box, by item ID (firstUserItem + index).
    static constexpr int firstUserItem = 1000;

    ProgramBank& bank;
    rir::ui::PresetBox presetBox;
    rir::ui::PresetNameField presetNameField;
    std::vector<juce::File> listedUserPresets;
    ProgramBank::Selection filled; // what the box was filled to show
    int boxWidth = 160;

    void fill();
    void choose (int itemId);
};
