/*
 * Checks the organ editor's window: its fixed and host-imposed layouts, the preset box, knob texts
 * and colours, the on-screen keyboard driven by real X11 key events, a painted snapshot, a labeled
 * combo bound to a choice parameter, and each knob's MIDI-learn context menu. EditorParts sorts
 * the editor's children by dynamic type, so tests reach the controls by index and the others by
 * pointer. gridCell gives the bounds a control should have, sendKey forges X key events, and
 * ChoiceProcessor supplies a choice parameter. Tests that need a real window run the message loop
 * through dispatchUntil until the awaited state holds.
 */
#include "MessageLoop.h"
#include "engine/ParameterTable.h"
#include "ui/LabeledKnob.h"
#include "ui/LabeledCombo.h"
#include "ui/PluginEditor.h"
#include "engine/Presets.h"
#include "TestHelpers.h"
#include "UiKitTestHelpers.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

// Named before X11's headers, which define KeyPress as a macro.
using JuceKeyPress = juce::KeyPress;

#include "NoDisplaySkip.h"

#include <X11/Xutil.h>
#include <X11/keysym.h>

namespace
{
    // The editor's children in the order it adds them: 14 controls, the preset box with its
    // naming field, meter, keyboard.
    struct EditorParts
    {
        // Each child is classed by dynamic_cast in the order getChildren returns it; anything that
        // is not the preset selector, meter or keyboard lands in controls, so a control's index is
        // its place among the editor's children, and the tests treat that index as the Params row
        // (slider (13) is volume, slider (2) is bar3).
        explicit EditorParts (OrganEditor& editor)
        {
            for (auto* child : editor.getChildren())
            {
                // The box and naming field are children of the selector, not of the editor, so
                // they are found only through it.
                if (auto* selector = dynamic_cast<PresetSelector*> (child))
                {
                    presetSelector = selector;
                    presetBox = &selector->box();
                    nameField = &selector->nameField();
                }
                else if (auto* m = dynamic_cast<rir::ui::MeterComponent*> (child))
                    meter = m;
                else if (auto* k = dynamic_cast<juce::MidiKeyboardComponent*> (child))
                    keyboard = k;
                else
                    controls.push_back (child);
            }
        }

        // Returns the first Slider among the control's own children; a control without one throws,
        // which gtest reports as a failure of the running test.
        juce::Slider& slider (size_t control) const
        {
            for (auto* child : controls[control]->getChildren())
                if (auto* s = dynamic_cast<juce::Slider*> (child))
                    return *s;
            throw std::runtime_error ("control without slider");
        }

        // Controls in child order; the pointer fields stay null until a child of that type is
        // seen, which the tests check with ASSERT_NE.
        std::vector<juce::Component*> controls;
        PresetSelector* presetSelector = nullptr;
        juce::ComboBox* presetBox = nullptr;
        rir::ui::MeterComponent* meter = nullptr;
        juce::MidiKeyboardComponent* keyboard = nullptr;
        rir::ui::PresetNameField* nameField = nullptr;
    };

    using uitest::textBoxOf;

    using test::dispatchUntil;

    // Delivers a key press or release to a window, as the X server would for a typed key.
    void sendKey (Display* display, Window window, KeySym key, bool down)
    {
        // Zero-initialised, so every field not set below is zero.
        XEvent event {};
        event.xkey.type = down ? KeyPress : KeyRelease;
        event.xkey.display = display;
        event.xkey.window = window;
        event.xkey.root = DefaultRootWindow (display);
        event.xkey.time = CurrentTime;
        event.xkey.same_screen = True;
        // The keysym is turned into a keycode through the display's current keyboard mapping.
        event.xkey.keycode = XKeysymToKeycode (display, key);
        // The mask matches the event type, and XFlush sends it at once, since the caller then
        // waits in dispatchUntil for JUCE to read it.
        XSendEvent (display, window, True, down ? KeyPressMask : KeyReleaseMask, &event);
        XFlush (display);
    }

    // Cells are 86 by 90 px from x 18, wrapping after the given number of columns: index 8 with 7
    // columns is column 1, row 1, giving { 104, 170, 86, 90 }.
    juce::Rectangle<int> gridCell (int index, int columns, int top = 80)
    {
        return { 18 + (index % columns) * 86, top + (index / columns) * 90, 86, 90 };
    }
}

TEST (OrganEditor, LaysOutTheWindowAtItsFixedSize)
{
    OrganProcessor processor;
    // createEditor hands back a raw pointer; the unique_ptr owns it, and being declared after the
    // processor it is destroyed first.
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* organEditor = dynamic_cast<OrganEditor*> (editor.get());
    ASSERT_NE (organEditor, nullptr);
    EXPECT_TRUE (processor.hasEditor());

    EXPECT_EQ (editor->getWidth(), 720);
    EXPECT_EQ (editor->getHeight(), 400);
    EXPECT_FALSE (editor->isResizable());

    const EditorParts parts (*organEditor);
    ASSERT_EQ (parts.controls.size(), 14u);
    ASSERT_NE (parts.presetBox, nullptr);
    ASSERT_NE (parts.meter, nullptr);
    ASSERT_NE (parts.keyboard, nullptr);

    // The box sits inside the preset selector, so its bounds are converted to editor coordinates
    // before comparing.
    EXPECT_EQ (organEditor->getLocalArea (parts.presetBox, parts.presetBox->getLocalBounds()), juce::Rectangle<int> (546, 32, 152, 28));
    EXPECT_EQ (parts.meter->getBounds(), juce::Rectangle<int> (486, 24, 52, 44));
    EXPECT_EQ (parts.keyboard->getBounds(), juce::Rectangle<int> (18, 314, 684, 62));
    // Fourteen controls at 720 px fill two rows of seven.
    for (int i = 0; i < 14; ++i)
        EXPECT_EQ (parts.controls[(size_t) i]->getBounds(), gridCell (i, 7)) << "control " << i;
}

TEST (OrganEditor, KeepsItsLayoutRulesAtSizesAHostImposes)
{
    struct Case { int width; int columns; int presetWidth; int meterWidth; };
    // The column counts match floor ((width - 36) / 86), at least one: 208 gives 172 / 86 = 2, 207
    // gives 171 / 86 = 1. The meter loses a pixel per pixel below 506 (476 leaves 22), and the
    // preset box a pixel per pixel below 446 (436 leaves 142, 300 leaves 6).
    const Case cases[] = {
        { 720, 7, 152, 52 },
        { 506, 5, 152, 52 },  // header just wide enough for both
        { 476, 5, 152, 22 },  // the meter shrinks first
        { 446, 4, 152, 0 },
        { 436, 4, 142, 0 },   // then the preset box
        { 300, 3, 6, 0 },
        { 208, 2, 0, 0 },
        { 207, 1, 0, 0 },     // below 208 px one column
        { 20, 1, 0, 0 },
    };

    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    const EditorParts parts (editor);

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.width);
        // Only the width changes between cases; each setSize lays the same editor out again.
        editor.setSize (c.width, 400);
        EXPECT_EQ (parts.presetBox->getWidth(), c.presetWidth);
        EXPECT_EQ (parts.meter->getWidth(), c.meterWidth);
        // The keyboard keeps an 18 px margin on each side, clamped at zero for the 20 px window.
        EXPECT_EQ (parts.keyboard->getWidth(), juce::jmax (0, c.width - 36));
        for (int i = 0; i < 14; ++i)
            EXPECT_EQ (parts.controls[(size_t) i]->getBounds(), gridCell (i, c.columns)) << "control " << i;
    }

    // A shorter window moves the grid with the header; the keyboard keeps the bottom strip.
    editor.setSize (720, 200);
    // At 400 px the keyboard ends at 376, 24 px above the bottom; at 200 px it keeps that gap and
    // starts at 114, while the grid stays at y 80.
    EXPECT_EQ (parts.keyboard->getBounds(), juce::Rectangle<int> (18, 114, 684, 62));
    EXPECT_EQ (parts.controls[0]->getBounds(), gridCell (0, 7));
}

TEST (OrganEditor, PresetBoxListsTheFactoryProgramsAndShowsTheCurrentOneWithoutReloadingIt)
{
    OrganProcessor processor;
    // Program index 2, then an edit of bar1, so a reload on opening would show as changed values.
    processor.setCurrentProgram (2);
    test::setParameter (processor.apvts, "bar1", 0.123f); // an edit after the program was loaded
    const auto before = test::parameterValues (processor.apvts);

    OrganEditor editor (processor.editorConnection());
    const EditorParts parts (editor);
    auto& box = *parts.presetBox;

    const auto& presets = Presets::getFactoryPresets();
    ASSERT_EQ (box.getNumItems(), (int) presets.size());
    for (int i = 0; i < box.getNumItems(); ++i)
    {
        EXPECT_EQ (box.getItemText (i), presets[(size_t) i].name);
        // Item ids are index + 1, since a ComboBox id of 0 means no selection; program 2 is
        // therefore id 3.
        EXPECT_EQ (box.getItemId (i), i + 1);
    }

    EXPECT_EQ (box.getSelectedId(), 3);
    EXPECT_EQ (test::parameterValues (processor.apvts), before);
    EXPECT_EQ (processor.getCurrentProgram(), 2);
}

TEST (OrganEditor, ChoosingAPresetLoadsItAndKnobsFollowEveryProgramChange)
{
    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    const EditorParts parts (editor);

    // sendNotificationSync runs the box's change handling before returning, so the processor can
    // be checked on the next line.
    parts.presetBox->setSelectedId (2, juce::sendNotificationSync); // "Jazz Trio"
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_FLOAT_EQ (test::parameterValues (processor.apvts)["perc"], 0.6f);

    // The host switches programs while the window is open: the knobs follow, and so does the box
    // on its next look.
    processor.setCurrentProgram (3); // "Flute Stop"
    // The box is asked to look again directly, so the test does not wait for it to pick up the
    // change itself.
    parts.presetSelector->update();
    EXPECT_EQ (parts.presetBox->getSelectedId(), 4);
    EXPECT_EQ (parts.presetBox->getText(), "Flute Stop");

    const auto values = test::parameterValues (processor.apvts);
    // Slider i is compared with Params::table[i], which holds only while the controls are added in
    // the table's order.
    for (size_t i = 0; i < Params::count; ++i)
        EXPECT_NEAR (parts.slider (i).getValue(), values.at (Params::table[i].id), 1e-6) << Params::table[i].id;
}

TEST (OrganEditor, KnobsShowTheParameterTextsAndCarryTheLookAndFeelColours)
{
    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    const EditorParts parts (editor);

    auto& volume = parts.slider (13);
    auto* text = textBoxOf (volume);
    ASSERT_NE (text, nullptr);

    // The knob's range runs from -60 to 6 dB; the text box shows the parameter's own text, and the
    // parameter takes the knob's value synchronously.
    volume.setValue (volume.getMinimum(), juce::sendNotificationSync);
    EXPECT_EQ (text->getText(), "-60.0 dB");
    EXPECT_FLOAT_EQ (test::parameterValues (processor.apvts)["volume"], -60.0f);

    volume.setValue (volume.getMaximum(), juce::sendNotificationSync);
    EXPECT_EQ (text->getText(), "6.0 dB");

    // Whoever changes a parameter, its knob follows.
    test::setParameter (processor.apvts, "bar3", 0.25f);
    EXPECT_EQ (textBoxOf (parts.slider (2))->getText(), "25 %");

    // Every text box shows the theme's text colour with no outline.
    for (size_t i = 0; i < 14; ++i)
    {
        auto* box = textBoxOf (parts.slider (i));
        // Compared with the default theme, since the editor has not been given another.
        EXPECT_EQ (box->findColour (juce::Label::textColourId), rir::ui::obsidianTheme().text) << i;
        EXPECT_EQ (box->findColour (juce::Label::outlineColourId), juce::Colour (0x00000000)) << i;
    }
}

TEST (OrganEditor, KeyboardStartsAtC1WithTwentyPixelKeysAndPlaysTheOrgan)
{
    const test::XDisplay x;
    // Without an X display the test is skipped rather than failed.
    RUV_SKIP_WITHOUT_DISPLAY (x);
    Display* display = x.get();

    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    OrganEditor editor (processor.editorConnection());
    const EditorParts parts (editor);
    auto& keyboard = *parts.keyboard;

    // Note 36 is the lowest key shown, and each key is 20 px wide.
    EXPECT_EQ (keyboard.getLowestVisibleKey(), 36);
    EXPECT_FLOAT_EQ (keyboard.getKeyWidth(), 20.0f);
    EXPECT_EQ (keyboard.getOrientation(), juce::MidiKeyboardComponent::horizontalKeyboard);
    EXPECT_TRUE (keyboard.getWantsKeyboardFocus());
    EXPECT_EQ (keyboard.getMidiChannel(), 1);

    // Mouse and keys need a real window.
    editor.setTopLeftPosition (0, 0);
    editor.addToDesktop (0);
    editor.setVisible (true);
    ASSERT_TRUE (dispatchUntil ([&] { return editor.isShowing() && editor.getPeer() != nullptr; }));

    // The leftmost key past the 12 px scroll button is note 36, which JUCE names "C1".
    EXPECT_EQ (keyboard.getNoteAndVelocityAtPosition ({ 14.0f, 55.0f }).note, 36);
    EXPECT_EQ (juce::MidiMessage::getMidiNoteName (36, true, true, 3), "C1");

    // The "a" key plays note 72 on channel 1 while the keyboard has the focus.
    ASSERT_TRUE (dispatchUntil ([&] { keyboard.grabKeyboardFocus(); return keyboard.hasKeyboardFocus (false); }));

    // On X11 the peer's native handle is the window id, cast through pointer_sized_int to the X
    // Window type.
    const auto window = (Window) (juce::pointer_sized_int) editor.getPeer()->getNativeHandle();
    sendKey (display, window, XK_a, true);
    // Waits until JUCE has read the forged event and the keyboard state holds the note.
    EXPECT_TRUE (dispatchUntil ([&] { return processor.keyboardState.isNoteOn (1, 72); }));

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // The MIDI buffer is empty, so any sound in the block comes from the note held in the keyboard
    // state.
    processor.processBlock (buffer, midi);
    // Measures samples 10 to 255, the end of the 256-sample block.
    EXPECT_GT (buffer.getMagnitude (0, 10, 246), 0.001f); // sounding in the next block

    sendKey (display, window, XK_a, false);
    // The release has to clear the note again once dispatched.
    EXPECT_TRUE (dispatchUntil ([&] { return ! processor.keyboardState.isNoteOn (1, 72); }));
}

TEST (OrganEditor, PaintsTheFinishedWindow)
{
    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    // The snapshot is taken straight from the editor at scale 1, without putting it on screen.
    const auto image = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    juce::File output (juce::String (RUV_TEST_OUTPUT_DIR) + "/organ_editor.png");
    // JUCE's FileOutputStream writes after an existing file's end, so an old image is deleted
    // first.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));

    const auto theme = rir::ui::obsidianTheme();
    // Alpha is forced to 255 so the snapshot's pixels compare equal to the opaque theme colours.
    auto pixel = [&image] (int x, int y) { return image.getPixelAt (x, y).withAlpha ((juce::uint8) 255); };

    // Far from the glow the window is its plain background.
    EXPECT_EQ (pixel (4, 396), theme.background);
    EXPECT_EQ (pixel (715, 396), theme.background);

    // The glow brightens the teal channels near the header, beside the title.
    const auto glow = pixel (330, 40);
    EXPECT_GT (glow.getGreen(), theme.background.getGreen() + 4);
    EXPECT_GT (glow.getBlue(), theme.background.getBlue() + 4);
    EXPECT_LT (glow.getRed(), theme.background.getRed() + 4);

    // The maker word is amber, the title near-white: look for their colours in their rectangles.
    auto contains = [&] (juce::Rectangle<int> area, juce::Colour colour, int tolerance)
    {
        // Stops at the first pixel whose red, green and blue each lie within the tolerance of the
        // colour.
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
            {
                const auto p = pixel (x, y);
                if (std::abs (p.getRed() - colour.getRed()) <= tolerance && std::abs (p.getGreen() - colour.getGreen()) <= tolerance
                    && std::abs (p.getBlue() - colour.getBlue()) <= tolerance)
                    return true;
            }
        return false;
    };
    EXPECT_TRUE (contains ({ 20, 16, 60, 14 }, theme.accent, 12));
    EXPECT_TRUE (contains ({ 20, 28, 380, 30 }, theme.text, 12));
    // The title's rectangle must not contain the accent, so the amber stays in the smaller maker
    // rectangle.
    EXPECT_FALSE (contains ({ 20, 28, 380, 30 }, theme.accent, 12));

    // Every knob's face at the centre of its drawing area (cell top + caption + half the knob).
    for (int i = 0; i < 14; ++i)
    {
        // Knob 8, for instance, is checked at x 18 + 86 + 43 = 147 and y 80 + 90 + 16 + 29 = 215.
        const int x = 18 + (i % 7) * 86 + 43, y = 80 + (i / 7) * 90 + 16 + 29;
        EXPECT_EQ (pixel (x, y), juce::Colour (0xff2e2e32)) << "knob " << i;
    }

    // The meter's empty well, and white keys along the keyboard's lower half.
    EXPECT_EQ (pixel (512, 40), theme.track);
    // The keyboard spans y 314 to 376, so 365 is in its lower half, and the 20 px steps land on
    // successive keys from x 40 to 680.
    for (int x = 40; x < 700; x += 20)
        EXPECT_GT (pixel (x, 365).getBrightness(), 0.9f) << "key at x " << x;
}

namespace
{
    // A processor with a choice parameter, for the control kind no organ parameter uses yet.
    class ChoiceProcessor : public juce::AudioProcessor
    {
    public:
        // The value tree state registers the layout's parameters with this processor as it is
        // built.
        ChoiceProcessor() : state (*this, nullptr, "PARAMETERS", createLayout()) {}

        static juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
        {
            juce::AudioProcessorValueTreeState::ParameterLayout layout;
            // The choice's default index is 2, "Slow", "Brake", "Fast" being indices 0 to 2.
            layout.add (std::make_unique<juce::AudioParameterChoice> (juce::ParameterID { "speed", 1 }, "Speed",
                                                                      juce::StringArray { "Slow", "Brake", "Fast" }, 2));
            layout.add (std::make_unique<juce::AudioParameterFloat> (juce::ParameterID { "level", 1 }, "Level", 0.0f, 1.0f, 0.5f));
            return layout;
        }

        const juce::String getName() const override { return "choice"; }
        void prepareToPlay (double, int) override {}
        void releaseResources() override {}
        using juce::AudioProcessor::processBlock;
        void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override {}
        double getTailLengthSeconds() const override { return 0.0; }
        bool acceptsMidi() const override { return false; }
        bool producesMidi() const override { return false; }
        juce::AudioProcessorEditor* createEditor() override { return nullptr; }
        bool hasEditor() const override { return false; }
        int getNumPrograms() override { return 1; }
        int getCurrentProgram() override { return 0; }
        void setCurrentProgram (int) override {}
        const juce::String getProgramName (int) override { return {}; }
        void changeProgramName (int, const juce::String&) override {}
        void getStateInformation (juce::MemoryBlock&) override {}
        void setStateInformation (const void*, int) override {}

        juce::AudioProcessorValueTreeState state;
    };

    struct ComboParts
    {
        // The last label and last combo box among the children win; a type not present leaves its
        // pointer null.
        explicit ComboParts (LabeledCombo& combo)
        {
            for (auto* child : combo.getChildren())
            {
                if (auto* l = dynamic_cast<juce::Label*> (child)) label = l;
                if (auto* b = dynamic_cast<juce::ComboBox*> (child)) box = b;
            }
        }

        juce::Label* label = nullptr;
        juce::ComboBox* box = nullptr;
    };
}

TEST (LabeledCombo, ShowsTheChoicesOfItsParameterAndFollowsItBothWays)
{
    ChoiceProcessor processor;
    LabeledCombo combo (processor.state, "speed", "SPEED");
    // One grid cell's size, 86 by 90.
    combo.setBounds (0, 0, 86, 90);

    const ComboParts parts (combo);
    ASSERT_NE (parts.label, nullptr);
    ASSERT_NE (parts.box, nullptr);

    EXPECT_EQ (parts.label->getText(), "SPEED");
    EXPECT_EQ (parts.label->getBounds(), juce::Rectangle<int> (0, 0, 86, 16));
    EXPECT_EQ (parts.box->getBounds(), juce::Rectangle<int> (2, 34, 82, 48));
    EXPECT_EQ (parts.label->findColour (juce::Label::textColourId), rir::ui::obsidianTheme().textDim);
    EXPECT_EQ (parts.label->getFont().getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
    EXPECT_FLOAT_EQ (parts.label->getFont().getHeight(), 12.0f);

    ASSERT_EQ (parts.box->getNumItems(), 3);
    EXPECT_EQ (parts.box->getItemText (1), "Brake");
    EXPECT_EQ (parts.box->getItemId (0), 1);
    // Index 2 shows as id 3, ids being index + 1.
    EXPECT_EQ (parts.box->getSelectedId(), 3); // the default, "Fast"

    parts.box->setSelectedId (1, juce::sendNotificationSync);
    // Selecting id 1 sets the choice to index 0, "Slow".
    EXPECT_EQ (dynamic_cast<juce::AudioParameterChoice*> (processor.state.getParameter ("speed"))->getIndex(), 0);

    test::setParameter (processor.state, "speed", 1.0f);
    // The test expects index 1, "Brake", to show as id 2.
    EXPECT_EQ (parts.box->getSelectedId(), 2);

    // Short cells give all their height to the caption first.
    combo.setSize (50, 10);
    // At 10 px high the caption takes all of it and the box gets none.
    EXPECT_EQ (parts.label->getBounds(), juce::Rectangle<int> (0, 0, 50, 10));
    EXPECT_EQ (parts.box->getHeight(), 0);
}

TEST (LabeledCombo, OtherOrUnknownParametersLeaveAnEmptyBox)
{
    ChoiceProcessor processor;

    // A float parameter and an id with no parameter both give a box with no items.
    for (const char* id : { "level", "nothing" })
    {
        LabeledCombo combo (processor.state, id, "X");
        const ComboParts parts (combo);
        EXPECT_EQ (parts.box->getNumItems(), 0) << id;

        // The float parameter is still attached: moving it leaves the empty box as it is.
        test::setParameter (processor.state, "level", 0.9f);
        // Id 0 is no selection: moving the float parameter does not pick an item in the empty box.
        EXPECT_EQ (parts.box->getSelectedId(), 0) << id;
        EXPECT_EQ (parts.label->getText(), "X");
    }
}

TEST (OrganEditor, AKnobsContextMenuLearnsForgetsAndInvertsItsControllerAndTheKnobShowsIt)
{
    const test::XDisplay x; // the menu opens a real window
    OrganProcessor processor;
    processor.prepareToPlay (48000.0, 256);
    OrganEditor editor (processor.editorConnection());
    editor.addToDesktop (0);
    editor.setVisible (true);
    const EditorParts parts (editor);
    // The first control is bar1's knob, following the Params order.
    auto& knob = dynamic_cast<rir::ui::LabeledKnob&> (*parts.controls[0]);
    auto& learn = processor.editorConnection().midiLearn;

    struct Item
    {
        int id;
        juce::String text;
        bool enabled, ticked;
        bool operator== (const Item& o) const { return id == o.id && text == o.text && enabled == o.enabled && ticked == o.ticked; }
    };
    // Flattens the knob's menu into comparable items, dropping separators.
    const auto itemsOf = [&editor] (Params::Index row)
    {
        std::vector<Item> items;
        const auto menu = editor.midiLearnMenu (row);
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
            if (! it.getItem().isSeparator)
                items.push_back ({ it.getItem().itemID, it.getItem().text, it.getItem().isEnabled, it.getItem().isTicked });
        return items;
    };
    const auto click = [] (juce::Slider& slider, juce::ModifierKeys button)
    {
        // The event is built on the slider and handed to mouseDown and mouseUp directly, so no
        // real mouse is needed.
        const auto event = uitest::mouseEvent (slider, { 43.0f, 30.0f }, button);
        slider.mouseDown (event);
        slider.mouseUp (event);
    };

    const std::vector<Item> unmapped {
        { KnobLearnMenu::learnItem, "Learn MIDI controller", true, false },
        { KnobLearnMenu::forgetItem, "Forget MIDI controller", false, false },
        { KnobLearnMenu::invertItem, "Invert", false, false },
        { KnobLearnMenu::forgetAllItem, "Forget all MIDI controllers", false, false },
    };
    EXPECT_EQ (itemsOf (Params::bar1), unmapped);
    EXPECT_FALSE (knob.isMarkedWaiting());
    EXPECT_TRUE (knob.getMark().isEmpty());

    // A right-click opens the menu and leaves the knob where it was.
    const float before = processor.apvts.getParameter ("bar1")->getValue();
    click (knob.slider, juce::ModifierKeys::rightButtonModifier);
    // dismissAllActiveMenus returns true only once a menu is open, so this waits until the
    // right-click's menu has appeared and closes it.
    EXPECT_TRUE (dispatchUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    EXPECT_EQ (processor.apvts.getParameter ("bar1")->getValue(), before);

    // Learning shows on the knob until the controller comes, then its mark.
    editor.chooseMidiLearnItem (Params::bar1, KnobLearnMenu::learnItem);
    EXPECT_EQ (learn.learningParameter(), (int) Params::bar1);
    EXPECT_TRUE (knob.isMarkedWaiting());
    EXPECT_EQ (itemsOf (Params::bar1)[0].text, "Cancel learning");

    juce::AudioBuffer<float> buffer (2, 256);
    juce::MidiBuffer midi;
    // A controller 12 message on channel 1 while bar1 is learning; the processor takes it during
    // processBlock, and the knob's mark follows later on the message thread, hence the
    // dispatchUntil.
    midi.addEvent (juce::MidiMessage::controllerEvent (1, 12, 100), 0);
    processor.processBlock (buffer, midi);
    EXPECT_TRUE (dispatchUntil ([&] { return knob.getMark() == "CC12" && ! knob.isMarkedWaiting(); }));

    const std::vector<Item> mapped {
        { KnobLearnMenu::learnItem, "Learn MIDI controller", true, false },
        { KnobLearnMenu::forgetItem, "Forget MIDI controller (CC 12, channel 1)", true, false },
        { KnobLearnMenu::invertItem, "Invert", true, false },
        { KnobLearnMenu::forgetAllItem, "Forget all MIDI controllers", true, false },
    };
    EXPECT_EQ (itemsOf (Params::bar1), mapped);
    editor.chooseMidiLearnItem (Params::bar1, KnobLearnMenu::invertItem);
    // Inverting flips the stored mapping's flag, and the menu then shows the item ticked.
    EXPECT_TRUE (learn.mappingOf (Params::bar1)->inverted);
    EXPECT_TRUE (itemsOf (Params::bar1)[2].ticked);

    // Escape, or a click on the learning knob, stops the learning; the click turns nothing.
    auto& second = dynamic_cast<rir::ui::LabeledKnob&> (*parts.controls[1]);
    editor.chooseMidiLearnItem (Params::bar2, KnobLearnMenu::learnItem);
    // keyPressed returns true when Escape has a learning to cancel, and false once there is none.
    EXPECT_TRUE (editor.keyPressed (JuceKeyPress (JuceKeyPress::escapeKey)));
    EXPECT_EQ (learn.learningParameter(), MidiLearn::noParameter);
    EXPECT_FALSE (second.isMarkedWaiting());
    EXPECT_FALSE (editor.keyPressed (JuceKeyPress (JuceKeyPress::escapeKey))); // nothing left to cancel

    editor.chooseMidiLearnItem (Params::bar2, KnobLearnMenu::learnItem);
    const float bar2 = processor.apvts.getParameter ("bar2")->getValue();
    // A left click on the learning knob cancels the learning and leaves the parameter's value as
    // it was.
    click (second.slider, juce::ModifierKeys::leftButtonModifier);
    EXPECT_EQ (learn.learningParameter(), MidiLearn::noParameter);
    EXPECT_TRUE (dispatchUntil ([&] { return ! second.isMarkedWaiting(); }));
    EXPECT_EQ (processor.apvts.getParameter ("bar2")->getValue(), bar2);

    // Forgetting them all clears every mark.
    editor.chooseMidiLearnItem (Params::bar3, KnobLearnMenu::forgetAllItem);
    EXPECT_FALSE (learn.hasMappings());
    EXPECT_TRUE (knob.getMark().isEmpty());
    EXPECT_EQ (itemsOf (Params::bar1), unmapped);
}
