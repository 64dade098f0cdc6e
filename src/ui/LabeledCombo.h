#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// A caption above a combo box bound to a choice parameter, for the choice parameters an organ may
// gain (the fourteen of today are all knobs).
class LabeledCombo : public juce::Component
{
public:
    LabeledCombo (juce::AudioProcessorValueTreeState& state, const juce::String& paramId, const juce::String& caption);
    ~LabeledCombo() override;

    void resized() override;
    void lookAndFeelChanged() override;

private:
    juce::Label label { {}, {} };
    juce::ComboBox box { {} };
    std::unique_ptr<juce::AudioProcessorValueTreeState::ComboBoxAttachment> attachment;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (LabeledCombo)
};
