#pragma once

#include "engine/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <atomic>

// Parameters moved on the audio thread, by a learnt controller or a recalled program: the value
// the engine reads changes in the very block, and the host hears of the move from the message
// thread, as a hand on the knob would tell it (a gesture around the new value). Telling the host
// from the audio thread would call into the host and the editor there.
//
// Threads: move() on the audio thread (no lock, no allocation); the rest on the message thread.
class HostMoves : private juce::Timer
{
public:
    explicit HostMoves (juce::AudioProcessorValueTreeState& state);
    ~HostMoves() override;

    // Audio thread: the engine plays this normalised value from now on; the host is told later.
    void move (Params::Index row, float normalised) noexcept;

    // Tells the host of the moves made since the last call; a timer does this every 30 ms once
    // started, so that an instance nothing moves from the audio thread runs no timer.
    void forward();
    void startForwarding();

private:
    std::array<juce::RangedAudioParameter*, Params::count> parameters {};
    std::array<std::atomic<float>*, Params::count> liveValues {};
    // The last value each parameter was moved to, until the message thread tells the host.
    std::array<std::atomic<float>, Params::count> movedTo {};
    std::array<std::atomic<bool>, Params::count> moved {};

    void timerCallback() override { forward(); }

    JUCE_DECLARE_NON_COPYABLE (HostMoves)
};
