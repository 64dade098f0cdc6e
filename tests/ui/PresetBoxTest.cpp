// The preset box with the user's presets: listed below the factory four with their numbers, its
// menu by mouse and keyboard, the naming field, and a program recalled by Program Change shown.
#include "MessageLoop.h"
#include "PresetFolder.h"
#include "TestHelpers.h"
#include "UiKitTestHelpers.h"
#include "ui/PluginEditor.h"

#include <gtest/gtest.h>

// Named before X11's headers, which define KeyPress as a macro.
using JuceKeyPress = juce::KeyPress;

#include "NoDisplaySkip.h"

namespace
{
    std::vector<std::pair<int, juce::String>> itemsOf (const juce::ComboBox& box)
    {
        std::vector<std::pair<int, juce::String>> items;
        for (int i = 0; i < box.getNumItems(); ++i)
            items.emplace_back (box.getItemId (i), box.getItemText (i));
        return items;
    }

    struct MenuItem
    {
        int id;
        juce::String text;
        bool enabled, ticked;
        bool operator== (const MenuItem& o) const { return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked; }
    };

    // The menu's own items (the program numbers' submenu by its title alone).
    std::vector<MenuItem> menuItems (const juce::PopupMenu& menu)
    {
        std::vector<MenuItem> items;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
        return items;
    }

    const juce::String ellipsis = juce::String::fromUTF8 ("\xe2\x80\xa6");

    // A key typed into a component; the text field answers Enter and Escape through a message.
    void press (juce::Component& component, const JuceKeyPress& key)
    {
        component.keyPressed (key);
        test::dispatchUntil ([] { return false; }, 50);
    }

    // The editor in a window of its own: the box's list and menus open beside it.
    void showOnDesktop (OrganEditor& editor)
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
    }
}

TEST (PresetBox, ListsTheUsersPresetsBelowTheFactoryOnesWithTheirNumbers)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    const PresetFolder folder;
    OrganProcessor processor;
    test::setParameter (processor.apvts, "bar1", 0.25f);
    ASSERT_TRUE (processor.userPresets.saveAsNew ("Slow Ballad"));
    test::setParameter (processor.apvts, "bar1", 0.75f);

    OrganEditor editor (processor.editorConnection());
    showOnDesktop (editor);
    auto& box = editor.getPresetBox();
    using Items = std::vector<std::pair<int, juce::String>>;
    EXPECT_EQ (itemsOf (box), (Items { { 1, "Full Gospel" }, { 2, "Jazz Trio" }, { 3, "Rock 888" }, { 4, "Flute Stop" },
                                       { 1000, "5  Slow Ballad" } }));

    // A file copied in by hand appears when the list opens next.
    folder.file ("hand.ruvpreset").replaceWithText (
        "{ \"format\": \"RUV AZOZU preset\", \"version\": 1, \"name\": \"Hand Made\", \"values\": { \"bar1\": 0.5 } }");
    EXPECT_EQ (box.getNumItems(), 5);
    box.showPopup();
    juce::PopupMenu::dismissAllActiveMenus();
    EXPECT_EQ (itemsOf (box), (Items { { 1, "Full Gospel" }, { 2, "Jazz Trio" }, { 3, "Rock 888" }, { 4, "Flute Stop" },
                                       { 1000, "Hand Made" }, { 1001, "5  Slow Ballad" } })) << "in name order";

    // Chosen from the box, a user preset sets its values.
    box.setSelectedId (1001, juce::sendNotificationSync);
    EXPECT_FLOAT_EQ (test::parameterValues (processor.apvts)["bar1"], 0.25f);
    EXPECT_EQ (processor.userPresets.chosen()->preset.name, "Slow Ballad");

    // A factory preset chosen afterwards is chosen as before.
    box.setSelectedId (2, juce::sendNotificationSync);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (processor.userPresets.chosen(), nullptr);
}

TEST (PresetBox, TheMenuOffersWhatTheChosenPresetAllows)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    const PresetFolder folder;
    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    showOnDesktop (editor);

    // A factory preset is never overwritten, renamed or deleted.
    using Items = std::vector<MenuItem>;
    const auto menuFor = [] (bool user, bool recalling)
    {
        return Items { { OrganEditor::saveAsNewItem, "Save as new preset" + ellipsis, true, false },
                       { OrganEditor::saveItem, "Save", user, false },
                       { OrganEditor::renameItem, "Rename" + ellipsis, user, false },
                       { OrganEditor::deleteItem, "Delete", user, false },
                       { 0, "Program number", user, false },
                       { OrganEditor::showFolderItem, "Show presets folder", true, false },
                       { OrganEditor::programChangeItem, "Recall presets by Program Change", true, recalling } };
    };
    EXPECT_EQ (menuItems (editor.presetMenu()), menuFor (false, false));

    editor.choosePresetItem (OrganEditor::programChangeItem);
    EXPECT_TRUE (processor.userPresets.programChanges().isEnabled());
    EXPECT_EQ (menuItems (editor.presetMenu()), menuFor (false, true));

    ASSERT_TRUE (processor.userPresets.saveAsNew ("Mine"));
    editor.getPresetBox().showPopup(); // the list is read again as it opens
    juce::PopupMenu::dismissAllActiveMenus();
    editor.getPresetBox().setSelectedId (1000, juce::sendNotificationSync);
    EXPECT_EQ (menuItems (editor.presetMenu()), menuFor (true, true));

    editor.choosePresetItem (OrganEditor::programChangeItem);
    EXPECT_FALSE (processor.userPresets.programChanges().isEnabled());
}

TEST (PresetBox, TheNamingFieldSavesRenamesAndCancelsFromTheKeyboard)
{
    const PresetFolder folder;
    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    auto& field = editor.getPresetNameField();
    auto& box = editor.getPresetBox();
    EXPECT_FALSE (field.isAsking());

    // Save as new: typed, then Enter.
    test::setParameter (processor.apvts, "drive", 0.66f);
    editor.choosePresetItem (OrganEditor::saveAsNewItem);
    ASSERT_TRUE (field.isAsking());
    EXPECT_EQ (field.getPrompt(), "Save as new preset");
    field.text.setText ("My Gospel");
    press (field.text, JuceKeyPress (JuceKeyPress::returnKey));
    EXPECT_FALSE (field.isAsking());
    ASSERT_EQ (processor.userPresets.library().getEntries().size(), 1u);
    EXPECT_EQ (box.getText(), "5  My Gospel");
    EXPECT_TRUE (folder.file ("My Gospel.ruvpreset").existsAsFile());

    // Rename, cancelled with Escape: nothing changes.
    editor.choosePresetItem (OrganEditor::renameItem);
    ASSERT_TRUE (field.isAsking());
    EXPECT_EQ (field.text.getText(), "My Gospel");
    field.text.setText ("Other");
    press (field.text, JuceKeyPress (JuceKeyPress::escapeKey));
    EXPECT_FALSE (field.isAsking());
    EXPECT_EQ (box.getText(), "5  My Gospel");

    // An empty name saves nothing and keeps the field open.
    editor.choosePresetItem (OrganEditor::renameItem);
    field.text.setText ("   ");
    press (field.text, JuceKeyPress (JuceKeyPress::returnKey));
    EXPECT_TRUE (field.isAsking());

    // Renamed with Enter; the number stays.
    field.text.setText ("Sunday");
    press (field.text, JuceKeyPress (JuceKeyPress::returnKey));
    EXPECT_EQ (box.getText(), "5  Sunday");
    EXPECT_FALSE (folder.file ("My Gospel.ruvpreset").exists());

    // Saved over with the controls moved; another number; deleted.
    test::setParameter (processor.apvts, "drive", 0.11f);
    editor.choosePresetItem (OrganEditor::saveItem);
    EXPECT_NEAR (*processor.userPresets.chosen()->preset.values[Params::drive], 0.11f, 1e-6f);
    editor.choosePresetItem (OrganEditor::firstNumberItem + 42);
    EXPECT_EQ (box.getText(), "42  Sunday");
    editor.choosePresetItem (OrganEditor::deleteItem);
    EXPECT_TRUE (processor.userPresets.library().getEntries().empty());
    EXPECT_EQ (box.getNumItems(), 4);
}

// The menu opens from the box by a right click, and by Shift+F10 while the box has the keyboard.
TEST (PresetBox, TheMenuOpensByRightClickAndShiftF10)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    const PresetFolder folder;
    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    showOnDesktop (editor);
    auto& box = editor.getPresetBox();

    const auto menuOpen = [] { return test::dispatchUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 2000); };

    // Control first, while no menu was ever open: F10 alone opens nothing.
    EXPECT_FALSE (box.keyPressed (JuceKeyPress (JuceKeyPress::F10Key)));
    EXPECT_FALSE (test::dispatchUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }, 300));

    box.mouseDown (uitest::mouseEvent (box, { 10.0f, 10.0f }, juce::ModifierKeys::rightButtonModifier));
    EXPECT_TRUE (menuOpen()) << "right click";
    EXPECT_FALSE (box.isPopupActive()) << "the right click opened the list too";

    EXPECT_TRUE (box.keyPressed (JuceKeyPress (JuceKeyPress::F10Key, juce::ModifierKeys::shiftModifier, 0)));
    EXPECT_TRUE (menuOpen()) << "Shift+F10";
}

TEST (PresetBox, AProgramRecalledByProgramChangeShowsInTheBox)
{
    const PresetFolder folder;
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 64);
    ASSERT_TRUE (processor.userPresets.saveAsNew ("Slow Ballad"));
    processor.userPresets.programChanges().setEnabled (true);
    OrganEditor editor (processor.editorConnection());
    auto& box = editor.getPresetBox();

    for (const auto& [programChange, shown] : { std::pair<int, juce::String> { 4, "5  Slow Ballad" }, { 2, "Rock 888" }, { 4, "5  Slow Ballad" } })
    {
        juce::AudioBuffer<float> block (2, 64);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::programChange (1, programChange), 0);
        processor.processBlock (block, midi);
        EXPECT_TRUE (test::dispatchUntil ([&] { return box.getText() == shown; }, 2000)) << shown << " shows " << box.getText();
    }
}
