#pragma once

#include "plugin/learn/MidiLearn.h"
#include "plugin/state/SavedState.h"

// The controller mappings in the saved project: a "MIDI_LEARN" child holding one "MAP" per
// mapped parameter (its ID, channel, controller and whether it is inverted).
class MidiLearnPart : public OptionalStatePart
{
public:
    static const juce::Identifier treeType;

    explicit MidiLearnPart (MidiLearn& learnToSave) : learn (learnToSave) {}

    juce::Identifier type() const override { return treeType; }

    // Nothing when no controller is mapped.
    juce::ValueTree save() const override;

    // Unknown parameters, numbers out of range, wrong types and second mappings of a parameter or
    // of a controller are left out; an invalid tree clears every mapping, as the project had none.
    void restore (const juce::ValueTree& saved) override;

private:
    MidiLearn& learn;
};
