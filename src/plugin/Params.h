#pragma once

#include "engine/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The host's view of the parameter table: one float parameter per row.
namespace Params
{
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // A value in its parameter's own range as the host and the editor show it.
    juce::String toText (Unit unit, float value);

    // Its inverse, for a value typed into the knob's text box, a host or a screen reader:
    // "25 %" and "25" are 0.25, "-12 dB" and "-12" are -12.
    float fromText (Unit unit, const juce::String& text);
}
