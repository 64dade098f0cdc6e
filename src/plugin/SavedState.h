#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

// What a project stores of the parameters.
namespace SavedState
{
    // The parameters' tree as it is saved: the framework's copy, with each value the organ plays
    // now. A value can move on the audio thread (a learnt controller) before the message thread
    // tells the parameter; the framework's tree then only hears of it when the parameter's value
    // differs from the live one, which the audio thread already set, so its copy may still hold
    // the value before the move. A value is written only where it would reopen differently, so an
    // unmoved project is saved byte for byte as the framework writes it.
    juce::ValueTree parametersAsPlayed (juce::AudioProcessorValueTreeState& state);
}
