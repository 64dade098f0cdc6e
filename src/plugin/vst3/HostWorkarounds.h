#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>

// What the framework's hosting glue does that a musician's project must survive, answered in one
// place. The processor calls one method per event; each answer names the framework behaviour it
// answers and the JUCE version it was traced in, and is compiled only where it was traced.
//
// The program echo (JUCE 7's VST3 client, traced in 7.0.5 on Linux): a program chosen from the
// host's program list off the plug-in's message thread has its values held back by the client
// and re-applied after the next processed block. A project restored before that block would be
// overwritten by the program's values.
class HostWorkarounds
{
public:
    explicit HostWorkarounds (juce::AudioProcessorValueTreeState& state);

    // After setCurrentProgram has set the program's values: tells the host, where that is safe.
    void programChosen();

    // After the restored tree replaced the parameters' state.
    void stateRestored();

    // Called by getCurrentProgram, the only call the framework makes between a restore and the
    // next block (see the .cpp for why this getter must act).
    void programQueried();

    // On the audio thread, once per block: what the client held back goes out with this block.
    void blockProcessed() noexcept;

    // Whether a host's Program Change can reach processBlock as controller 127 carrying the
    // program number. JUCE 7's VST3 client (traced in 7.0.5) maps every MIDI controller number,
    // Program Change (130) among them, to a hidden parameter of its own, and turns a change of
    // that parameter back into a controller message, its number limited to 127: a host that
    // sends Program Change through that mapping is heard as controller 127.
    static bool programChangeArrivesAsController127 (juce::AudioProcessor::WrapperType wrapper) noexcept;

private:
    juce::AudioProcessorValueTreeState& state;

   #if JUCE_MAJOR_VERSION == 7
    // A program's values held back by the client until the next block.
    std::atomic<bool> programValuesHeldBack { false };
    // A restore came while they were held back: they must not come back over it.
    std::atomic<bool> restoreAfterHeldBackValues { false };
   #endif
};
