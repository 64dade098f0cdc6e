#pragma once

#include "ui/FocusRing.h"

#include <juce_audio_utils/juce_audio_utils.h>

namespace rir::ui
{

// The header's preset box: named "Preset" for a screen reader, with the current program as its
// value (the framework's combo box names itself by its text, so the two would be the same).
// Enter, and Space as on any button, open the list; the arrows choose in it.
class PresetBox : public juce::ComboBox
{
public:
    PresetBox() : juce::ComboBox (juce::String())
    {
        setTitle ("Preset");
    }

    // The box's own menu (right click, Shift+F10 or the menu key), and a call just before its
    // list opens.
    std::function<void()> onContextMenu, onListOpening;

    // Shift+F10 opens the box's menu from the keyboard. The menu key itself never reaches a
    // component in JUCE 7.0.5: its X11 and Windows peers treat it as a modifier key.
    static bool isMenuKey (const juce::KeyPress& key)
    {
        return key.getKeyCode() == juce::KeyPress::F10Key && key.getModifiers().isShiftDown();
    }

    // An entry chosen from the list that was shown already: the framework's box tells of changes
    // only (onChange), and choosing the shown preset loads it again.
    std::function<void (int itemId)> onChosenAgain;

    void showPopup() override
    {
        if (onListOpening != nullptr)
            onListOpening();

        // Each entry of the list tells when it is chosen; the framework's own result changes the
        // selection, and so tells of every other entry.
        const int shownId = getSelectedId();
        for (juce::PopupMenu::MenuItemIterator it (*getRootMenu(), true); it.next();)
            if (const int itemId = it.getItem().itemID; itemId != 0)
                it.getItem().action = [safe = juce::Component::SafePointer<PresetBox> (this), itemId, shownId]
                {
                    if (safe != nullptr && itemId == shownId && safe->onChosenAgain != nullptr)
                        safe->onChosenAgain (itemId);
                };
        juce::ComboBox::showPopup();
    }

    // A mark after the shown entry's name: the registration was changed since it was loaded.
    // Painted, so the entries keep their names; a screen reader hears ", changed".
    void setMarked (bool shouldMark)
    {
        if (marked != shouldMark)
        {
            marked = shouldMark;
            repaint();
        }
    }
    bool isMarked() const noexcept { return marked; }
    static constexpr const char* markText = "*";

    void mouseDown (const juce::MouseEvent& e) override
    {
        if (e.mods.isPopupMenu() && onContextMenu != nullptr)
            onContextMenu();
        else
            juce::ComboBox::mouseDown (e);
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        bool used = false;
        if (key == juce::KeyPress::spaceKey)
        {
            showPopup();
            used = true;
        }
        else if (isMenuKey (key) && onContextMenu != nullptr)
        {
            onContextMenu();
            used = true;
        }
        else
        {
            used = juce::ComboBox::keyPressed (key);
        }

        if (used)
            ring.keyUsed (*this);
        return used;
    }

    void focusGained (FocusChangeType cause) override { juce::ComboBox::focusGained (cause); ring.gained (*this, cause); }
    void focusLost (FocusChangeType cause) override   { juce::ComboBox::focusLost (cause); ring.lost (*this); }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (marked)
            if (const auto* text = textLabel())
            {
                const auto font = text->getFont();
                const auto area = text->getBounds().withTrimmedLeft (text->getBorderSize().getLeft()
                                                                     + juce::roundToInt (font.getStringWidthFloat (text->getText())) + 3);
                g.setColour (text->findColour (juce::Label::textColourId));
                g.setFont (font);
                g.drawText (markText, area, juce::Justification::centredLeft, false);
            }

        if (ring.isShown())
            FocusRing::paint (g, *this, 3.0f);
    }

    bool isFocusRingShown() const noexcept { return ring.isShown(); }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<Accessibility> (*this);
    }

private:
    FocusRing ring;
    bool marked = false;

    // The framework's box shows its text in a label of its own.
    const juce::Label* textLabel() const
    {
        for (auto* child : getChildren())
            if (auto* text = dynamic_cast<const juce::Label*> (child))
                return text;
        return nullptr;
    }

    class Accessibility : public juce::AccessibilityHandler
    {
    public:
        explicit Accessibility (PresetBox& b)
            : juce::AccessibilityHandler (b, juce::AccessibilityRole::comboBox,
                                          juce::AccessibilityActions()
                                              .addAction (juce::AccessibilityActionType::press,    [&b] { b.showPopup(); })
                                              .addAction (juce::AccessibilityActionType::showMenu, [&b] { b.showPopup(); }),
                                          Interfaces { std::make_unique<Value> (b) }),
              box (b)
        {
        }

        juce::AccessibleState getCurrentState() const override
        {
            auto state = juce::AccessibilityHandler::getCurrentState().withExpandable();
            return box.isPopupActive() ? state.withExpanded() : state.withCollapsed();
        }

        juce::String getHelp() const override { return box.getTooltip(); }

    private:
        // Read-only: a program is chosen from the list, which names every one.
        class Value : public juce::AccessibilityTextValueInterface
        {
        public:
            explicit Value (PresetBox& b) : box (b) {}
            bool isReadOnly() const override                      { return true; }
            juce::String getCurrentValueAsString() const override { return box.getText() + (box.isMarked() ? ", changed" : ""); }
            void setValueAsString (const juce::String&) override  {}

        private:
            PresetBox& box;
        };

        PresetBox& box;
    };
};

// The on-screen keyboard: one element named as a keyboard (the computer keys play it while it
// has the focus), with an outline while it has it. Its octave scroll buttons take no focus and
// are no elements of their own: Tab goes from the keyboard back to the preset box, and the
// buttons stay for the mouse.
class OnScreenKeyboard : public juce::MidiKeyboardComponent
{
public:
    OnScreenKeyboard (juce::MidiKeyboardState& keyboardState, Orientation keyOrientation)
        : juce::MidiKeyboardComponent (keyboardState, keyOrientation)
    {
        setTitle ("On-screen keyboard");
        setHelpText ("The computer keys play notes while the keyboard has the focus.");
        for (auto* child : getChildren())
        {
            child->setWantsKeyboardFocus (false);
            child->setAccessible (false);
        }
    }

    bool keyPressed (const juce::KeyPress& key) override
    {
        const bool used = juce::MidiKeyboardComponent::keyPressed (key);
        if (used)
            ring.keyUsed (*this);
        return used;
    }

    void focusGained (FocusChangeType cause) override { ring.gained (*this, cause); }
    void focusLost (FocusChangeType cause) override   { juce::MidiKeyboardComponent::focusLost (cause); ring.lost (*this); }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (ring.isShown())
            FocusRing::paint (g, *this, 0.0f);
    }

    bool isFocusRingShown() const noexcept { return ring.isShown(); }

    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
    }

private:
    FocusRing ring;
};

} // namespace rir::ui
