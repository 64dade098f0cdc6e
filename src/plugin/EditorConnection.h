#pragma once

#include "plugin/KeyboardLink.h"
#include "plugin/MeterLevels.h"
#include "plugin/learn/MidiLearn.h"
#include "plugin/presets/ProgramBank.h"

#include <juce_audio_processors/juce_audio_processors.h>

// What the editor reads of the organ and what it asks of it, and nothing more: the processor
// hands one to the editor it creates, so the editor's floor never includes the processor.
struct EditorConnection
{
    juce::AudioProcessor& processor;                // its name, and the host's programs
    juce::AudioProcessorValueTreeState& parameters; // the knobs attach here
    juce::MidiKeyboardState& keyboardState;         // the on-screen keyboard plays and shows this
    KeyboardLink& keyboardLink;                     // ... and lights the host's notes through this
    const MeterLevels& meterLevels;
    MidiLearn& midiLearn;
    ProgramBank& presets;
};
