#pragma once

#include "ui/FocusRing.h"
#include "ui/RirLookAndFeel.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <memory>

namespace rir::ui
{

// A control's caption: bold mono at the middle size, in the dim text colour.
inline void styleCaption (juce::Label& caption, const Theme& theme)
{
    caption.setFont (monoFont (theme.sizeM, true));
    caption.setColour (juce::Label::textColourId, theme.textDim);
}

// A caption over a rotary knob with its value text box, bound to one parameter. Optionally a
// mark in its top corner (a short text such as "CC 12") and an accent outline while it waits for
// something; with neither, it paints exactly as a plain knob.
class LabeledKnob : public juce::Component
{
public:
    // The knob's slider, which hands a context click (right-click, or the platform's own) and a
    // click while the knob waits to its owner instead of turning the knob.
    class Knob : public juce::Slider
    {
    public:
        Knob()
        {
            // Tab reaches the knob; a click turns it and takes no focus.
            setWantsKeyboardFocus (true);
            setMouseClickGrabsKeyboardFocus (false);
            hideTextBox(); // built by the base class, before its rebuilds reach this one
        }

        std::function<void()> onContextClick;
        std::function<bool()> takesClick; // true: the click is the owner's, the knob stays put

        void mouseDown (const juce::MouseEvent& e) override
        {
            clickTaken = e.mods.isPopupMenu() || (takesClick != nullptr && takesClick());
            if (! clickTaken)
                juce::Slider::mouseDown (e);
            else if (e.mods.isPopupMenu() && onContextClick != nullptr)
                onContextClick();
        }

        void mouseDrag (const juce::MouseEvent& e) override { if (! clickTaken) juce::Slider::mouseDrag (e); }
        void mouseUp (const juce::MouseEvent& e) override   { if (! clickTaken) juce::Slider::mouseUp (e); }
        void mouseDoubleClick (const juce::MouseEvent& e) override { if (! clickTaken) juce::Slider::mouseDoubleClick (e); }

        // One arrow key's move: the interval in whole multiples, at least 1 % of the range, so
        // that every press changes the text shown (whole percent on a 0..1 knob whose interval is
        // 0.001: a step of 0.01). Page Up and Down move a tenth of the range.
        double keyStep() const
        {
            const double onePercent = getRange().getLength() * 0.01;
            const double interval = getInterval();
            if (interval <= 0.0)
                return onePercent;
            return interval * juce::jmax (1.0, std::ceil (onePercent / interval - 1.0e-6));
        }

        double pageStep() const { return getRange().getLength() * 0.1; }

        // As a mouse drag does: the parameter attachment tells the host a gesture begins and ends
        // around the change, so automation records it.
        void setValueAsGesture (double newValue)
        {
            const ScopedDragNotification gesture (*this);
            setValue (newValue, juce::sendNotificationSync);
        }

        bool keyPressed (const juce::KeyPress& key) override
        {
            if (key.getModifiers().isAnyModifierKeyDown())
                return false; // the host's and the window's shortcuts

            const int code = key.getKeyCode();
            const double value = getValue();
            double target = value;
            if (code == juce::KeyPress::upKey || code == juce::KeyPress::rightKey)        target = value + keyStep();
            else if (code == juce::KeyPress::downKey || code == juce::KeyPress::leftKey)  target = value - keyStep();
            else if (code == juce::KeyPress::pageUpKey)                                   target = value + pageStep();
            else if (code == juce::KeyPress::pageDownKey)                                 target = value - pageStep();
            else if (code == juce::KeyPress::homeKey)                                     target = getMinimum();
            else if (code == juce::KeyPress::endKey)                                      target = getMaximum();
            else
                return false;

            setValueAsGesture (target);
            ring.keyUsed (painter());
            return true;
        }

        bool isFocusRingShown() const noexcept { return ring.isShown(); }

        void focusGained (FocusChangeType cause) override { ring.gained (painter(), cause); }
        void focusLost (FocusChangeType) override        { ring.lost (painter()); }

        void lookAndFeelChanged() override
        {
            juce::Slider::lookAndFeelChanged(); // builds a new text box
            hideTextBox();
        }

        void enablementChanged() override
        {
            juce::Slider::enablementChanged(); // makes the box editable again, and so a Tab stop
            hideTextBox();
        }

        std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

    private:
        bool clickTaken = false;
        FocusRing ring;

        // The ring goes round the whole captioned cell, which its owner paints.
        juce::Component& painter() { return getParentComponent() != nullptr ? *getParentComponent() : *this; }

        // The value text box (rebuilt on every look-and-feel and text box style change) says
        // what the slider's own value says: a screen reader would read it twice, and as an
        // editable label it would be a second Tab stop that opens its editor. A click on it must
        // not hand the knob the focus either; a click still edits it.
        void hideTextBox()
        {
            for (auto* child : getChildren())
            {
                child->setAccessible (false);
                child->setWantsKeyboardFocus (false);
                child->setMouseClickGrabsKeyboardFocus (false);
            }
        }
    };

    LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& caption)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 16);
        addAndMakeVisible (slider);

        label.setText (caption, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        styleCaption (label, themeOf (*this));
        // The slider carries the knob's name: the caption is not announced on its own.
        label.setAccessible (false);
        label.setMouseClickGrabsKeyboardFocus (false);
        addAndMakeVisible (label);

        // Range, value text and the double-click reset all come from the parameter. An ID the
        // state does not hold leaves the knob unbound rather than tripping the framework.
        if (state.getParameter (parameterID) != nullptr)
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
    }

    ~LabeledKnob() override = default;

    void lookAndFeelChanged() override
    {
        styleCaption (label, themeOf (*this));
    }

    void resized() override
    {
        const int captionHeight = juce::jmin (16, getHeight());
        label.setBounds (0, 0, getWidth(), captionHeight);
        slider.setBounds (0, captionHeight, getWidth(), getHeight() - captionHeight);
    }

    // The mark in the knob's top right corner (empty: none) and the waiting outline.
    void setMark (const juce::String& text, bool waiting)
    {
        if (text == mark && waiting == isWaiting)
            return;
        mark = text;
        isWaiting = waiting;
        repaint();
    }

    const juce::String& getMark() const noexcept { return mark; }
    bool isMarkedWaiting() const noexcept { return isWaiting; }

    // The cell is only a frame for the slider: no element of its own for a screen reader.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override
    {
        return createIgnoredAccessibilityHandler (*this);
    }

    void paintOverChildren (juce::Graphics& g) override
    {
        if (slider.isFocusRingShown())
            FocusRing::paint (g, *this, 4.0f);

        if (mark.isEmpty() && ! isWaiting)
            return;

        const auto& theme = themeOf (*this);
        // Teal and dashed while waiting, so it never reads as the amber focus ring, which a
        // knob may show at the same time.
        const auto colour = isWaiting ? theme.tealBright : theme.accent;
        if (isWaiting)
            paintWaitingOutline (g, getLocalBounds().toFloat().reduced (1.5f), colour);
        if (mark.isNotEmpty())
        {
            g.setColour (colour);
            g.setFont (monoFont (theme.sizeXS, true));
            // In the corner beside the knob's circle, under the caption.
            g.drawText (mark, juce::Rectangle<int> (getWidth() - 32, 17, 30, 12), juce::Justification::centredRight, false);
        }
    }

    Knob slider;
    juce::Label label { {}, {} };

private:
    juce::String mark;
    bool isWaiting = false;

    // Declared after the slider so it is destroyed while the slider still exists.
    std::unique_ptr<juce::AudioProcessorValueTreeState::SliderAttachment> attachment;

    static void paintWaitingOutline (juce::Graphics& g, juce::Rectangle<float> area, juce::Colour colour)
    {
        juce::Path outline;
        outline.addRoundedRectangle (area, 4.0f);
        const float dashes[] = { 5.0f, 3.0f };
        juce::Path dashed;
        juce::PathStrokeType (1.5f).createDashedStroke (dashed, outline, dashes, 2);
        g.setColour (colour);
        g.fillPath (dashed);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
};

// The knob for a screen reader: a slider named by its title, valued as its text box shows it,
// set as the keys set it (a gesture, the same step).
class KnobAccessibility : public juce::AccessibilityHandler
{
public:
    explicit KnobAccessibility (LabeledKnob::Knob& knobToWrap)
        : juce::AccessibilityHandler (knobToWrap, juce::AccessibilityRole::slider, {},
                                      Interfaces { std::make_unique<Value> (knobToWrap) }),
          knob (knobToWrap)
    {
    }

    juce::String getHelp() const override { return knob.getTooltip(); }

private:
    class Value : public juce::AccessibilityValueInterface
    {
    public:
        explicit Value (LabeledKnob::Knob& k) : knob (k) {}

        bool isReadOnly() const override                      { return false; }
        double getCurrentValue() const override               { return knob.getValue(); }
        juce::String getCurrentValueAsString() const override { return knob.getTextFromValue (knob.getValue()); }
        void setValue (double newValue) override              { knob.setValueAsGesture (newValue); }
        void setValueAsString (const juce::String& text) override { knob.setValueAsGesture (knob.getValueFromText (text)); }

        AccessibleValueRange getRange() const override
        {
            return { { knob.getMinimum(), knob.getMaximum() }, knob.keyStep() };
        }

    private:
        LabeledKnob::Knob& knob;
    };

    LabeledKnob::Knob& knob;
};

inline std::unique_ptr<juce::AccessibilityHandler> LabeledKnob::Knob::createAccessibilityHandler()
{
    return std::make_unique<KnobAccessibility> (*this);
}

} // namespace rir::ui
