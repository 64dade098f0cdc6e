#pragma once

#include "plugin/presets/ProgramChangeRecall.h"
#include "plugin/state/SavedState.h"

// Whether Program Change recalls presets, saved with the project only when it does:
// a "PROGRAM_CHANGE" child with recall="1".
class ProgramChangePart : public OptionalStatePart
{
public:
    static const juce::Identifier treeType;

    explicit ProgramChangePart (ProgramChangeRecall& recallToSave) : recall (recallToSave) {}

    juce::Identifier type() const override { return treeType; }
    juce::ValueTree save() const override;
    // On only for a part that says so plainly; anything else, or no part, is off.
    void restore (const juce::ValueTree& saved) override;

private:
    ProgramChangeRecall& recall;
};
