#pragma once

#include "plugin/learn/MidiLearn.h"

#include <juce_gui_basics/juce_gui_basics.h>

// A knob's context menu for MIDI learn, and what choosing one of its items does to the mappings.
class KnobLearnMenu
{
public:
    enum Item { learnItem = 1, forgetItem, invertItem, forgetAllItem };

    explicit KnobLearnMenu (MidiLearn& learnToUse) : learn (learnToUse) {}

    juce::PopupMenu menuFor (Params::Index parameter) const;

    // True when the knob started learning: the window then takes the keys, so Escape cancels.
    bool choose (Params::Index parameter, int item);

private:
    MidiLearn& learn;
};
