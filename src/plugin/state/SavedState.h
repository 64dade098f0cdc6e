#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

// A part of the project saved beside the parameters (the controller mappings, ...). It is saved
// only when it holds something, so a project without it is saved byte for byte as before the part
// existed, and readers that do not know it skip it.
struct OptionalStatePart
{
    virtual ~OptionalStatePart() = default;

    // The type of the part's tree among the parameters' children.
    virtual juce::Identifier type() const = 0;

    // The part as saved; an invalid tree when there is nothing to save.
    virtual juce::ValueTree save() const = 0;

    // Takes what is sound from a saved part, piece by piece; an invalid tree means the project had
    // none. Message thread.
    virtual void restore (const juce::ValueTree& saved) = 0;
};

// The project as a host stores it, both ways: the parameters' tree, each value as the organ plays
// it, with the optional parts as its last children.
//
// A restore reads bytes that may be corrupt or crafted (bounded, see SafeTreeReader), hands each
// optional part its own tree, keeps one child for each parameter, and never resets a parameter
// the project does not mention or lets a non-finite value through: the framework's replaceState does both (traced in JUCE 7.0.5), so
// the tree it is given is completed with the current values first. That is what a restore means
// here, in every framework version.
class SavedState
{
public:
    SavedState (juce::AudioProcessorValueTreeState& state, std::vector<OptionalStatePart*> parts);

    void write (juce::MemoryBlock& destination) const;

    // False when the bytes hold no tree: nothing changed.
    bool restore (const void* data, size_t numBytes);

    // The parameters' tree as it is saved: the framework's copy, with each value the organ plays
    // now. A value can move on the audio thread (a learnt controller) before the message thread
    // tells the parameter; the framework's tree then hears of it only if the parameter's value
    // differs from the live one, which the audio thread already set, so its copy may still hold
    // the value before the move (traced in JUCE 7.0.5; nothing here depends on it). A value is
    // written only where it would reopen differently, so an unmoved project is saved byte for
    // byte as the framework writes it.
    juce::ValueTree parametersAsPlayed() const;

private:
    juce::AudioProcessorValueTreeState& state;
    std::vector<OptionalStatePart*> parts;

    // The restored parameters' tree made safe for replaceState.
    juce::ValueTree completedForRestore (juce::ValueTree restored) const;
};
