// The preset box with the user's presets: listed below the factory four with their numbers, its
// menu by mouse and keyboard, the naming field, a program recalled by Program Change shown, the
// mark of a changed sound and the gestures each recall tells the host.
#include "HostEar.h"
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

    // Opens the box's list and chooses an entry there as a screen reader's press does: the menu's
    // own path, its result and the entry's action, delivered as messages.
    bool chooseInList (rir::ui::PresetBox& box, const juce::String& text)
    {
        box.showPopup();
        auto& desktop = juce::Desktop::getInstance();
        for (int i = 0; i < desktop.getNumComponents(); ++i)
            if (auto* list = desktop.getComponent (i)->getAccessibilityHandler())
                for (auto* entry : list->getChildren())
                    if (entry->getTitle() == text && entry->getActions().invoke (juce::AccessibilityActionType::press))
                    {
                        test::dispatchUntil ([&box] { return ! box.isPopupActive(); });
                        test::dispatchUntil ([] { return false; }, 100);
                        return true;
                    }
        juce::PopupMenu::dismissAllActiveMenus();
        return false;
    }

    // The editor in a window of its own: the box's list and menus open beside it.
    void showOnDesktop (OrganEditor& editor)
    {
        editor.addToDesktop (0);
        editor.setVisible (true);
    }

    // An organ ready to play with a preset folder of the test's own; open() shows its editor in a
    // window of its own.
    struct ShownOrgan
    {
        ShownOrgan() { processor.prepareToPlay (48000.0, 64); }

        OrganEditor& open()
        {
            editor = std::make_unique<OrganEditor> (processor.editorConnection());
            showOnDesktop (*editor);
            return *editor;
        }

        const PresetFolder folder;
        OrganProcessor processor;
        std::unique_ptr<OrganEditor> editor;
    };
}

TEST (PresetBox, ListsTheUsersPresetsBelowTheFactoryOnesWithTheirNumbers)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    const PresetFolder folder;
    OrganProcessor processor;
    test::setParameter (processor.apvts, "bar1", 0.25f);
    ASSERT_TRUE (processor.editorConnection().presets.saveAsNew ("Slow Ballad"));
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

    // The box shows the preset just saved, marked: bar1 moved since.
    EXPECT_EQ (box.getText(), "5  Slow Ballad");
    EXPECT_TRUE (box.isMarked());

    // Chosen from the list, the preset it shows sets its values again.
    ASSERT_TRUE (chooseInList (box, "5  Slow Ballad"));
    EXPECT_FLOAT_EQ (test::parameterValues (processor.apvts)["bar1"], 0.25f);
    EXPECT_EQ (processor.editorConnection().presets.shownUserPreset()->preset.name, "Slow Ballad");
    EXPECT_FALSE (box.isMarked());

    // A factory preset chosen afterwards is chosen as before.
    ASSERT_TRUE (chooseInList (box, "Jazz Trio"));
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_EQ (processor.editorConnection().presets.shownUserPreset(), nullptr);
    EXPECT_EQ (box.getText(), "Jazz Trio");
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
        return Items { { PresetSelector::saveAsNewItem, "Save as new preset" + ellipsis, true, false },
                       { PresetSelector::saveItem, "Save", user, false },
                       { PresetSelector::renameItem, "Rename" + ellipsis, user, false },
                       { PresetSelector::deleteItem, "Delete", user, false },
                       { 0, "Program number", user, false },
                       { PresetSelector::showFolderItem, "Show presets folder", true, false },
                       { PresetSelector::programChangeItem, "Recall presets by Program Change", true, recalling } };
    };
    EXPECT_EQ (menuItems (editor.getPresetSelector().menu()), menuFor (false, false));

    editor.getPresetSelector().chooseMenuItem (PresetSelector::programChangeItem);
    EXPECT_TRUE (processor.editorConnection().presets.programChanges().isEnabled());
    EXPECT_EQ (menuItems (editor.getPresetSelector().menu()), menuFor (false, true));

    ASSERT_TRUE (processor.editorConnection().presets.saveAsNew ("Mine"));
    editor.getPresetBox().showPopup(); // the list is read again as it opens
    juce::PopupMenu::dismissAllActiveMenus();
    editor.getPresetBox().setSelectedId (1000, juce::sendNotificationSync);
    EXPECT_EQ (menuItems (editor.getPresetSelector().menu()), menuFor (true, true));

    editor.getPresetSelector().chooseMenuItem (PresetSelector::programChangeItem);
    EXPECT_FALSE (processor.editorConnection().presets.programChanges().isEnabled());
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
    editor.getPresetSelector().chooseMenuItem (PresetSelector::saveAsNewItem);
    ASSERT_TRUE (field.isAsking());
    EXPECT_EQ (field.getPrompt(), "Save as new preset");
    field.text.setText ("My Gospel");
    press (field.text, JuceKeyPress (JuceKeyPress::returnKey));
    EXPECT_FALSE (field.isAsking());
    ASSERT_EQ (processor.editorConnection().presets.library().getEntries().size(), 1u);
    EXPECT_EQ (box.getText(), "5  My Gospel");
    EXPECT_TRUE (folder.file ("My Gospel.ruvpreset").existsAsFile());

    // Rename, cancelled with Escape: nothing changes.
    editor.getPresetSelector().chooseMenuItem (PresetSelector::renameItem);
    ASSERT_TRUE (field.isAsking());
    EXPECT_EQ (field.text.getText(), "My Gospel");
    field.text.setText ("Other");
    press (field.text, JuceKeyPress (JuceKeyPress::escapeKey));
    EXPECT_FALSE (field.isAsking());
    EXPECT_EQ (box.getText(), "5  My Gospel");

    // An empty name saves nothing and keeps the field open.
    editor.getPresetSelector().chooseMenuItem (PresetSelector::renameItem);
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
    editor.getPresetSelector().chooseMenuItem (PresetSelector::saveItem);
    EXPECT_NEAR (*processor.editorConnection().presets.shownUserPreset()->preset.values[Params::drive], 0.11f, 1e-6f);
    editor.getPresetSelector().chooseMenuItem (PresetSelector::firstNumberItem + 42);
    EXPECT_EQ (box.getText(), "42  Sunday");
    editor.getPresetSelector().chooseMenuItem (PresetSelector::deleteItem);
    EXPECT_TRUE (processor.editorConnection().presets.library().getEntries().empty());
    EXPECT_EQ (box.getNumItems(), 4);
}

// The menu opens from the box by a right click, and by Shift+F10 while the box has the keyboard.
TEST (PresetBox, TheMenuOpensByRightClickAndShiftF10)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownOrgan organ;
    auto& box = organ.open().getPresetBox();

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
    ASSERT_TRUE (processor.editorConnection().presets.saveAsNew ("Slow Ballad"));
    processor.editorConnection().presets.programChanges().setEnabled (true);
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

// The box never names a sound that is not playing: a new organ plays the parameters' defaults
// while its box names the first factory preset, and a moved knob leaves the loaded preset behind.
// Both show a mark; choosing the shown preset loads it and the mark goes.
TEST (PresetBox, ChoosingTheShownPresetLoadsItAndAMarkSaysWhenTheSoundDiffers)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownOrgan organ;
    auto& processor = organ.processor;
    auto& editor = organ.open();
    auto& box = editor.getPresetBox();
    const auto& fullGospel = processor.editorConnection().presets.factoryPresets().front();
    const auto playsFullGospel = [&]
    {
        for (size_t row = 0; row < Params::count; ++row)
            if (const auto value = fullGospel.values[row];
                value.has_value() && std::abs (test::parameterValues (processor.apvts)[Params::table[row].id] - *value) > 1e-6f)
                return false;
        return true;
    };

    for (const char* when : { "at first launch", "after a drawbar moved" })
    {
        SCOPED_TRACE (when);
        if (juce::String (when).contains ("moved"))
        {
            test::setParameter (processor.apvts, "bar2", 0.05f);
            editor.getPresetSelector().update();
        }
        EXPECT_EQ (box.getText(), "Full Gospel");
        EXPECT_TRUE (box.isMarked());
        ASSERT_FALSE (playsFullGospel()) << "the control: the preset is not what plays";

        ASSERT_TRUE (chooseInList (box, "Full Gospel"));
        EXPECT_TRUE (playsFullGospel());
        EXPECT_FALSE (box.isMarked());
        EXPECT_EQ (box.getAccessibilityHandler()->getValueInterface()->getCurrentValueAsString(), "Full Gospel");
    }
}

// Each way a preset is recalled reaches the host as a hand on the controls would: a gesture
// around every value it sets, from the box (a factory or a user preset) and by Program Change.
// The host's own program change is the host's, and comes with none.
TEST (PresetBox, EveryRecallTellsTheHostWithAGestureAroundEachValue)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownOrgan organ;
    auto& processor = organ.processor;
    test::setParameter (processor.apvts, "bar1", 0.123f);
    ASSERT_TRUE (processor.editorConnection().presets.saveAsNew ("Mine")); // program 5
    processor.editorConnection().presets.programChanges().setEnabled (true);
    auto& editor = organ.open();
    test::HostEar ear;
    processor.addListener (&ear);

    struct Route { const char* name; std::function<void()> recall; int gestures; };
    const Route routes[] {
        { "a factory preset from the box", [&] { ASSERT_TRUE (chooseInList (editor.getPresetBox(), "Jazz Trio")); }, 1 },
        { "a user preset from the box", [&] { ASSERT_TRUE (chooseInList (editor.getPresetBox(), "5  Mine")); }, 1 },
        { "Program Change", [&]
          {
              juce::AudioBuffer<float> block (2, 64);
              juce::MidiBuffer midi;
              midi.addEvent (juce::MidiMessage::programChange (1, 0), 0); // Full Gospel
              processor.processBlock (block, midi);
              processor.forwardMovesToHost();
          }, 1 },
        { "the host's program change", [&] { processor.setCurrentProgram (2); }, 0 },
    };

    for (const auto& route : routes)
    {
        SCOPED_TRACE (route.name);
        test::setParameter (processor.apvts, "bar1", 0.5f); // every route sets bar1 elsewhere
        ear.reset();
        route.recall();
        EXPECT_GE (ear.changes[Params::bar1], 1);
        EXPECT_EQ (ear.begins[Params::bar1], route.gestures);
        EXPECT_EQ (ear.ends[Params::bar1], route.gestures);

        // What the project saves, once the message loop has run, is the value recalled.
        test::dispatchUntil ([] { return false; }, 100);
        EXPECT_NEAR (test::savedValue (test::saveState (processor), "bar1"), test::parameterValues (processor.apvts)["bar1"], 1e-6);
        EXPECT_NE (test::parameterValues (processor.apvts)["bar1"], 0.5f);
    }
    processor.removeListener (&ear);
}
