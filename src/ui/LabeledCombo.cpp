/*
 * Builds a caption over a combo box whose list and value come from a choice parameter, and
 * restyles the caption when the look and feel changes.
 */
#include "ui/LabeledCombo.h"

#include "ui/LabeledKnob.h"

LabeledCombo::LabeledCombo (juce::AudioProcessorValueTreeState& state, const juce::String& paramId,
                            const juce::String& caption)
{
    label.setText (caption, juce::dontSendNotification);
    label.setJustificationType (juce::Justification::centred);
    rir::ui::styleCaption (label, rir::ui::themeOf (*this));

    addAndMakeVisible (label);
    addAndMakeVisible (box);

    // Item IDs start at 1, as a combo box keeps 0 for no selection.
    if (auto* choice = dynamic_cast<juce::AudioParameterChoice*> (state.getParameter (paramId)))
        box.addItemList (choice->choices, 1);

    // An unknown ID leaves the box showing but bound to nothing.
    if (state.getParameter (paramId) != nullptr)
        attachment = std::make_unique<juce::AudioProcessorValueTreeState::ComboBoxAttachment> (state, paramId, box);
}

LabeledCombo::~LabeledCombo() = default;

void LabeledCombo::lookAndFeelChanged()
{
    rir::ui::styleCaption (label, rir::ui::themeOf (*this));
}

void LabeledCombo::resized()
{
    const int w = getWidth(), h = getHeight();
    const int captionHeight = juce::jmin (16, h);

    label.setBounds (0, 0, w, captionHeight);
    // The box starts 18 px below the caption, and its bottom edge stays 8 px above the cell's;
    // jmax keeps its width and height at zero in a cell too small for both.
    box.setBounds (2, captionHeight + 18, juce::jmax (w - 4, 0), juce::jmax (h - captionHeight - 26, 0));
}
