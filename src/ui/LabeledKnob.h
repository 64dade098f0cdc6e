#pragma once

#include "Theme.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <memory>

namespace rir::ui
{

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

    private:
        bool clickTaken = false;
    };

    LabeledKnob (juce::AudioProcessorValueTreeState& state, const juce::String& parameterID, const juce::String& caption)
    {
        slider.setSliderStyle (juce::Slider::RotaryHorizontalVerticalDrag);
        slider.setTextBoxStyle (juce::Slider::TextBoxBelow, false, 72, 16);
        addAndMakeVisible (slider);

        label.setText (caption, juce::dontSendNotification);
        label.setJustificationType (juce::Justification::centred);
        applyCaptionTheme();
        addAndMakeVisible (label);

        // Range, value text and the double-click reset all come from the parameter. An ID the
        // state does not hold leaves the knob unbound rather than tripping the framework.
        if (state.getParameter (parameterID) != nullptr)
            attachment = std::make_unique<juce::AudioProcessorValueTreeState::SliderAttachment> (state, parameterID, slider);
    }

    ~LabeledKnob() override = default;

    void lookAndFeelChanged() override
    {
        applyCaptionTheme();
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

    void paintOverChildren (juce::Graphics& g) override
    {
        if (mark.isEmpty() && ! isWaiting)
            return;

        const auto& theme = mutableTheme();
        const auto colour = isWaiting ? theme.accentBright : theme.accent;
        if (isWaiting)
        {
            g.setColour (colour);
            g.drawRoundedRectangle (getLocalBounds().toFloat().reduced (1.5f), 4.0f, 1.5f);
        }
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

    void applyCaptionTheme()
    {
        const auto& theme = mutableTheme();
        label.setFont (monoFont (theme.sizeM, true));
        label.setColour (juce::Label::textColourId, theme.textDim);
    }

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledKnob)
};

} // namespace rir::ui
