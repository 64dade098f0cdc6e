#pragma once

#include "ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

// The host's view of the parameter table: one float parameter per row.
namespace Params
{
    juce::AudioProcessorValueTreeState::ParameterLayout createLayout();

    // A value in its parameter's own range as the host and the editor show it.
    juce::String toText (Unit unit, float value);
}
