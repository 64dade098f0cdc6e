#include "HostEar.h"
#include "MessageLoop.h"
#include "engine/ParameterTable.h"
#include "engine/Presets.h"
#include "ui/LabeledKnob.h"
#include "plugin/PluginProcessor.h"
#include "ui/PluginEditor.h"
#include "UiKitTestHelpers.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <iostream>

// Named before X11's headers, which define KeyPress as a macro.
using JuceKeyPress = juce::KeyPress;

#include "NoDisplaySkip.h"

namespace
{
    using test::dispatchUntil;

    using test::HostEar;

    // The organ's editor in a window of its own on the display, inside a plain parent as a host
    // holds it (so its kept frame paints it), and its parts found by type.
    struct ShownEditor
    {
        ShownEditor()
        {
            processor.prepareToPlay (48000.0, 256);
            processor.addListener (&ear);
            parent.addAndMakeVisible (editor);
            parent.setSize (editor.getWidth(), editor.getHeight());
            parent.setTopLeftPosition (0, 0);
            parent.addToDesktop (0);
            parent.setVisible (true);
            dispatchUntil ([this] { return editor.isShowing() && editor.getPeer() != nullptr; });

            for (auto* child : editor.getChildren())
            {
                if (auto* selector = dynamic_cast<PresetSelector*> (child))
                    presetBox = &selector->box();
                else if (auto* m = dynamic_cast<rir::ui::MeterComponent*> (child))
                    meter = m;
                else if (auto* k = dynamic_cast<rir::ui::OnScreenKeyboard*> (child))
                    keyboard = k;
                else if (auto* knob = dynamic_cast<rir::ui::LabeledKnob*> (child))
                    knobs.push_back (knob);
            }
        }

        ~ShownEditor()
        {
            processor.removeListener (&ear);
            parent.removeFromDesktop();
        }

        bool focus (juce::Component& c)
        {
            return dispatchUntil ([&c] { c.grabKeyboardFocus(); return c.hasKeyboardFocus (false); });
        }

        juce::Image paint() { return parent.createComponentSnapshot (parent.getLocalBounds(), true, 1.0f); }

        float value (Params::Index row) { return processor.apvts.getParameter (Params::idOf (row))->convertFrom0to1 (processor.apvts.getParameter (Params::idOf (row))->getValue()); }

        OrganProcessor processor;
        HostEar ear;
        juce::Component parent;
        OrganEditor editor { processor.editorConnection() };
        rir::ui::PresetBox* presetBox = nullptr;
        rir::ui::MeterComponent* meter = nullptr;
        rir::ui::OnScreenKeyboard* keyboard = nullptr;
        std::vector<rir::ui::LabeledKnob*> knobs;
    };

    std::string roleName (juce::AccessibilityRole role)
    {
        using R = juce::AccessibilityRole;
        const std::pair<R, const char*> names[] { { R::slider, "slider" }, { R::comboBox, "combo box" },
                                                  { R::progressBar, "progress bar" }, { R::group, "group" },
                                                  { R::staticText, "static text" }, { R::button, "button" } };
        for (const auto& [r, name] : names)
            if (r == role)
                return name;
        return "other";
    }

    // What a screen reader reads for an element: title, role, value.
    std::string announce (const juce::AccessibilityHandler& h)
    {
        auto text = h.getTitle() + ", " + juce::String (roleName (h.getRole()));
        if (auto* v = h.getValueInterface())
            text << ", " << v->getCurrentValueAsString();
        return text.toStdString();
    }

    JuceKeyPress key (int code, juce::ModifierKeys mods = {}) { return JuceKeyPress (code, mods, 0); }
}

TEST (EditorAccessibility, EveryControlIsAnnouncedOnceWithItsNameRoleAndValue)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;

    auto* window = shown.editor.getAccessibilityHandler();
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (announce (*window), "RUV AZOZU, group");

    // The reading order, and everything in it: no caption, value box, cell or scroll button of
    // its own (each would repeat what the control says, or say nothing).
    std::vector<std::string> expected {
        // The new organ plays the parameters' defaults, not the preset its box names.
        "Preset, combo box, " + Presets::getFactoryPresets()[(size_t) shown.processor.getCurrentProgram()].name.toStdString() + ", changed",
        "Output level, progress bar, below -60 dB",
    };
    for (size_t row = 0; row < Params::count; ++row)
        expected.push_back (OrganEditor::accessibleName ((Params::Index) row).toStdString() + ", slider, "
                            + uitest::textBoxOf (shown.knobs[row]->slider)->getText().toStdString());
    expected.push_back ("On-screen keyboard, group");

    std::vector<std::string> read;
    for (auto* child : window->getChildren())
        read.push_back (announce (*child));
    EXPECT_EQ (read, expected);

    // The names come from the parameter table; a drawbar says it is one, and the value is the
    // text the knob shows.
    EXPECT_EQ (read[2], "16' drawbar, slider, 90 %");
    EXPECT_EQ (read[3], "5 1/3' drawbar, slider, 0 %");
    EXPECT_EQ (read[11], "Percussion, slider, 30 %");
    EXPECT_EQ (read[15], "Volume, slider, -10.0 dB");

    // Listed for the report: what a screen reader says for each control.
    for (const auto& line : read)
        std::cout << "  announced: " << line << '\n';

    // The parts hidden from the tree: no element of their own, or an ignored one.
    auto& first = *shown.knobs[0];
    EXPECT_EQ (first.label.getAccessibilityHandler(), nullptr);
    EXPECT_EQ (uitest::textBoxOf (first.slider)->getAccessibilityHandler(), nullptr);
    ASSERT_NE (first.getAccessibilityHandler(), nullptr);
    EXPECT_TRUE (first.getAccessibilityHandler()->isIgnored());
    for (auto* button : shown.keyboard->getChildren())
        EXPECT_EQ (button->getAccessibilityHandler(), nullptr);

    // Only the meter is read-only; every knob and the preset box can be focused.
    EXPECT_TRUE (shown.meter->getAccessibilityHandler()->getValueInterface()->isReadOnly());
    EXPECT_TRUE (shown.presetBox->getAccessibilityHandler()->getValueInterface()->isReadOnly()); // chosen from its list
    for (auto* knob : shown.knobs)
    {
        auto* h = knob->slider.getAccessibilityHandler();
        EXPECT_FALSE (h->getValueInterface()->isReadOnly());
        EXPECT_TRUE (h->getCurrentState().isFocusable());
    }
}

TEST (EditorAccessibility, TheMeterReadsTheOutputLevelInDecibels)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;
    auto* value = shown.meter->getAccessibilityHandler()->getValueInterface();
    auto& peak = shown.processor.meterLevels.values[MeterLevels::peakIndex];

    struct Case { float gain; const char* text; };
    for (const auto& c : { Case { 0.0f, "below -60 dB" }, Case { 0.5f, "-6.0 dB" }, Case { 1.0f, "0.0 dB" }, Case { 2.0f, "0.0 dB" } })
    {
        peak.store (c.gain);
        EXPECT_EQ (value->getCurrentValueAsString(), c.text) << c.gain;
    }

    // The level is only read: setting it changes nothing.
    peak.store (0.5f);
    value->setValue (-20.0);
    EXPECT_EQ (value->getCurrentValueAsString(), "-6.0 dB");
    EXPECT_EQ (value->getRange().getMinimumValue(), -60.0);
    EXPECT_EQ (value->getRange().getMaximumValue(), 0.0);
}

TEST (EditorAccessibility, AScreenReaderSetsAKnobAsAGestureTheHostHears)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;

    // Control: moved without a gesture, the host hears the value and no gesture, so the counts
    // below are the interface's own.
    shown.knobs[Params::drive]->slider.setValue (0.5, juce::sendNotificationSync);
    EXPECT_EQ (shown.ear.changes[Params::drive], 1);
    EXPECT_EQ (shown.ear.begins[Params::drive], 0);
    shown.ear.reset();

    struct Case { Params::Index row; double set; const char* typed; float expected; const char* text; double step; };
    const Case cases[] {
        { Params::bar1,   0.25,  nullptr,   0.25f,  "25 %",     0.01 },
        { Params::perc,   0.0,   "70 %",    0.70f,  "70 %",     0.01 },
        { Params::volume, -20.0, nullptr,   -20.0f, "-20.0 dB", 0.7 },
        { Params::volume, 0.0,   "-3.5 dB", -3.5f,  "-3.5 dB",  0.7 },
    };

    for (const auto& c : cases)
    {
        auto* value = shown.knobs[c.row]->slider.getAccessibilityHandler()->getValueInterface();
        shown.ear.reset();
        if (c.typed != nullptr)
            value->setValueAsString (c.typed);
        else
            value->setValue (c.set);

        const auto what = std::string (Params::table[c.row].id) + (c.typed != nullptr ? " typed" : " set");
        EXPECT_NEAR (shown.value (c.row), c.expected, 1.0e-4f) << what;
        EXPECT_EQ (value->getCurrentValueAsString(), c.text) << what;
        EXPECT_EQ (shown.ear.begins[c.row], 1) << what;
        EXPECT_EQ (shown.ear.ends[c.row], 1) << what;
        EXPECT_GE (shown.ear.changes[c.row], 1) << what;
        EXPECT_NEAR (value->getRange().getInterval(), c.step, 1.0e-6) << what; // the arrow keys' step
    }
}

TEST (EditorAccessibility, KeysMoveAFocusedKnobByItsStepAPageOrToAnEndAsGestures)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;

    struct Press { Params::Index row; int key; float expected; const char* text; };
    const Press presses[] {
        { Params::bar1,   JuceKeyPress::homeKey,     0.0f,   "0 %" },
        { Params::bar1,   JuceKeyPress::upKey,       0.01f,  "1 %" },
        { Params::bar1,   JuceKeyPress::rightKey,    0.02f,  "2 %" },
        { Params::bar1,   JuceKeyPress::pageUpKey,   0.12f,  "12 %" },
        { Params::bar1,   JuceKeyPress::leftKey,     0.11f,  "11 %" },
        { Params::bar1,   JuceKeyPress::downKey,     0.10f,  "10 %" },
        { Params::bar1,   JuceKeyPress::pageDownKey, 0.0f,   "0 %" },
        { Params::bar1,   JuceKeyPress::downKey,     0.0f,   "0 %" },   // held at the end
        { Params::bar1,   JuceKeyPress::endKey,      1.0f,   "100 %" },
        { Params::volume, JuceKeyPress::homeKey,     -60.0f, "-60.0 dB" },
        { Params::volume, JuceKeyPress::upKey,       -59.3f, "-59.3 dB" },
        { Params::volume, JuceKeyPress::pageUpKey,   -52.7f, "-52.7 dB" },
        { Params::volume, JuceKeyPress::endKey,      6.0f,   "6.0 dB" },
    };

    for (const auto& p : presses)
    {
        auto& knob = *shown.knobs[p.row];
        ASSERT_TRUE (shown.focus (knob.slider));
        shown.ear.reset();
        const auto what = std::string (Params::table[p.row].id) + " key " + std::to_string (p.key);

        EXPECT_TRUE (knob.slider.keyPressed (key (p.key))) << what;
        EXPECT_NEAR (shown.value (p.row), p.expected, 1.0e-4f) << what;
        EXPECT_EQ (uitest::textBoxOf (knob.slider)->getText(), p.text) << what;
        EXPECT_EQ (shown.ear.begins[p.row], 1) << what;
        EXPECT_EQ (shown.ear.ends[p.row], 1) << what;
    }

    // With a modifier the key is the window's or the host's: the knob stays and says so.
    auto& knob = *shown.knobs[Params::bar2];
    const float before = shown.value (Params::bar2);
    EXPECT_FALSE (knob.slider.keyPressed (key (JuceKeyPress::upKey, juce::ModifierKeys::ctrlModifier)));
    EXPECT_FALSE (knob.slider.keyPressed (key ('a')));
    EXPECT_EQ (shown.value (Params::bar2), before);
}

TEST (EditorAccessibility, TabWalksPresetBoxKnobsRowByRowAndKeyboardBothWays)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;

    std::vector<juce::Component*> expected { shown.presetBox };
    for (auto* knob : shown.knobs)
        expected.push_back (&knob->slider);
    expected.push_back (shown.keyboard);

    auto traverser = shown.editor.createKeyboardFocusTraverser();
    EXPECT_EQ (traverser->getAllComponents (&shown.editor), expected);

    // Tab as the window hands it on, from the preset box round to it again, and back.
    ASSERT_TRUE (shown.focus (*shown.presetBox));
    std::vector<juce::Component*> forwards { juce::Component::getCurrentlyFocusedComponent() };
    for (size_t i = 1; i < expected.size(); ++i)
    {
        juce::Component::getCurrentlyFocusedComponent()->moveKeyboardFocusToSibling (true);
        forwards.push_back (juce::Component::getCurrentlyFocusedComponent());
    }
    EXPECT_EQ (forwards, expected);

    std::vector<juce::Component*> backwards { juce::Component::getCurrentlyFocusedComponent() };
    for (size_t i = 1; i < expected.size(); ++i)
    {
        juce::Component::getCurrentlyFocusedComponent()->moveKeyboardFocusToSibling (false);
        backwards.insert (backwards.begin(), juce::Component::getCurrentlyFocusedComponent());
    }
    EXPECT_EQ (backwards, expected);

    // The focus a screen reader follows is the same element.
    shown.knobs[3]->slider.grabKeyboardFocus();
    EXPECT_TRUE (shown.knobs[3]->slider.getAccessibilityHandler()->getCurrentState().isFocused());
    EXPECT_FALSE (shown.knobs[4]->slider.getAccessibilityHandler()->getCurrentState().isFocused());

    // A mouse click turns a knob and leaves the focus where it is.
    for (auto* knob : shown.knobs)
    {
        EXPECT_TRUE (knob->slider.getWantsKeyboardFocus());
        EXPECT_FALSE (knob->slider.getMouseClickGrabsKeyboardFocus());
        EXPECT_FALSE (knob->label.getMouseClickGrabsKeyboardFocus());
    }
}

TEST (EditorAccessibility, EnterOrSpaceOpensThePresetList)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;
    auto& box = *shown.presetBox;
    ASSERT_TRUE (shown.focus (box));

    for (const int code : { (int) JuceKeyPress::spaceKey, (int) JuceKeyPress::returnKey })
    {
        EXPECT_FALSE (box.isPopupActive());
        EXPECT_TRUE (box.getAccessibilityHandler()->getCurrentState().isCollapsed());
        EXPECT_TRUE (box.keyPressed (key (code))) << code;
        EXPECT_TRUE (dispatchUntil ([&box] { return box.isPopupActive(); })) << code;
        EXPECT_TRUE (box.getAccessibilityHandler()->getCurrentState().isExpanded()) << code;
        EXPECT_TRUE (dispatchUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); })) << code; // the list is up
        EXPECT_TRUE (dispatchUntil ([&box] { return ! box.isPopupActive(); })) << code;
    }

    // A screen reader's press opens it as well.
    EXPECT_TRUE (box.getAccessibilityHandler()->getActions().invoke (juce::AccessibilityActionType::press));
    EXPECT_TRUE (dispatchUntil ([] { return juce::PopupMenu::dismissAllActiveMenus(); }));
    EXPECT_TRUE (dispatchUntil ([&box] { return ! box.isPopupActive(); }));
}

TEST (EditorAccessibility, TheKeyboardFocusedKnobIsOutlinedAndTheFrameIsExactAgainWhenItLeaves)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;
    ASSERT_TRUE (shown.editor.isCachedPainting());
    for (auto* child : shown.editor.getChildren())
        if (auto* m = dynamic_cast<rir::ui::MeterComponent*> (child))
            m->stopTimer(); // a moving bar would differ between the frames compared

    const auto theme = rir::ui::obsidianTheme();
    const auto before = shown.paint();

    // The cells' left edges half-way down: (18, 80) is the first cell's corner, 86 x 90 each.
    const auto edge = [] (int cell) { return juce::Point<float> (19.0f + 86.0f * (float) cell, 125.0f); };
    for (int cell : { 0, 1 })
        EXPECT_FALSE (uitest::near (uitest::pixel (before, edge (cell)), theme.accent)) << cell;

    ASSERT_TRUE (shown.focus (shown.knobs[1]->slider));
    ASSERT_TRUE (shown.knobs[1]->slider.isFocusRingShown());
    const auto focused = shown.paint();
    EXPECT_TRUE (uitest::near (uitest::pixel (focused, edge (1)), theme.accent));
    EXPECT_FALSE (uitest::near (uitest::pixel (focused, edge (0)), theme.accent));
    EXPECT_FALSE (uitest::near (uitest::pixel (focused, edge (2)), theme.accent));

    // Nothing but that cell changed.
    const juce::Rectangle<int> cell (18 + 86, 80, 86, 90);
    int outside = 0, inside = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int xx = 0; xx < before.getWidth(); ++xx)
            if (before.getPixelAt (xx, y) != focused.getPixelAt (xx, y))
                ++(cell.contains (xx, y) ? inside : outside);
    EXPECT_EQ (outside, 0);
    EXPECT_GT (inside, 2 * (86 + 90)); // the whole outline

    // Focus moved on, then away: the kept frame is today's pixels again.
    ASSERT_TRUE (shown.focus (*shown.presetBox));
    EXPECT_TRUE (shown.presetBox->isFocusRingShown());
    EXPECT_FALSE (shown.knobs[1]->slider.isFocusRingShown());
    shown.presetBox->giveAwayKeyboardFocus();
    const auto after = shown.paint();
    int differing = 0;
    for (int y = 0; y < before.getHeight(); ++y)
        for (int xx = 0; xx < before.getWidth(); ++xx)
            differing += before.getPixelAt (xx, y) != after.getPixelAt (xx, y) ? 1 : 0;
    EXPECT_EQ (differing, 0);
}

TEST (EditorAccessibility, AMouseClickFocusShowsNoOutlineUntilAKeyIsUsed)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;

    // The causes the framework passes: a click on the box or the keyboard, Tab, a program.
    struct Case { juce::Component::FocusChangeType cause; bool outlined; };
    for (const auto& c : { Case { juce::Component::focusChangedByMouseClick, false },
                           Case { juce::Component::focusChangedByTabKey, true },
                           Case { juce::Component::focusChangedDirectly, true } })
    {
        shown.presetBox->focusGained (c.cause);
        shown.keyboard->focusGained (c.cause);
        EXPECT_EQ (shown.presetBox->isFocusRingShown(), c.outlined) << (int) c.cause;
        EXPECT_EQ (shown.keyboard->isFocusRingShown(), c.outlined) << (int) c.cause;
        shown.presetBox->focusLost (juce::Component::focusChangedDirectly);
        shown.keyboard->focusLost (juce::Component::focusChangedDirectly);
        EXPECT_FALSE (shown.presetBox->isFocusRingShown());
    }

    // Clicked into focus, then played from the computer keys: now the outline shows.
    shown.keyboard->focusGained (juce::Component::focusChangedByMouseClick);
    EXPECT_TRUE (shown.keyboard->keyPressed (key ('a')));
    EXPECT_TRUE (shown.keyboard->isFocusRingShown());
}

TEST (EditorAccessibility, TabOnTheWindowItselfEntersTheEditorAtEitherEnd)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    ShownEditor shown;
    auto* peer = shown.parent.getPeer();
    ASSERT_NE (peer, nullptr);
    shown.parent.setWantsKeyboardFocus (true); // as a standalone window takes the focus when it opens

    struct Case { juce::ModifierKeys mods; juce::Component* entered; };
    for (const auto& c : { Case { {}, shown.presetBox }, Case { juce::ModifierKeys::shiftModifier, shown.keyboard } })
    {
        ASSERT_TRUE (shown.focus (shown.parent));
        EXPECT_TRUE (peer->handleKeyPress (JuceKeyPress (JuceKeyPress::tabKey, c.mods, 0)));
        EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), c.entered);
    }

    // From a control, Tab is the framework's: on to the next one, not back to the first.
    ASSERT_TRUE (shown.focus (shown.knobs[5]->slider));
    EXPECT_TRUE (peer->handleKeyPress (JuceKeyPress (JuceKeyPress::tabKey, {}, 0)));
    EXPECT_EQ (juce::Component::getCurrentlyFocusedComponent(), &shown.knobs[6]->slider);
}
