/*
 * Lets the audio thread change a parameter's live value at once. The message thread later reports
 * the change to the host as a begin, set and end gesture.
 */
#include "plugin/learn/HostMoves.h"

namespace
{
    constexpr int forwardIntervalMs = 30; // the host hears of a move within about a frame of video
}

HostMoves::HostMoves (juce::AudioProcessorValueTreeState& state)
{
    for (size_t row = 0; row < Params::count; ++row)
    {
        parameters[row] = state.getParameter (Params::table[row].id);
        liveValues[row] = state.getRawParameterValue (Params::table[row].id);
        jassert (parameters[row] != nullptr && liveValues[row] != nullptr);
    }
}

HostMoves::~HostMoves()
{
    stopTimer();
}

// The moved flag is stored last, with release, so forward(), acquiring it, sees the movedTo
// written before it. Several moves between two forwards reach the host as the last value only.
void HostMoves::move (Params::Index row, float normalised) noexcept
{
    liveValues[row]->store (parameters[row]->convertFrom0to1 (normalised), std::memory_order_relaxed);
    movedTo[row].store (normalised, std::memory_order_relaxed);
    moved[row].store (true, std::memory_order_release);
}

void HostMoves::forward()
{
    for (size_t row = 0; row < Params::count; ++row)
    {
        if (! moved[row].exchange (false, std::memory_order_acquire))
            continue;

        auto& parameter = *parameters[row];
        parameter.beginChangeGesture();
        parameter.setValueNotifyingHost (movedTo[row].load (std::memory_order_relaxed));
        parameter.endChangeGesture();
    }
}

void HostMoves::startForwarding()
{
    if (! isTimerRunning())
        startTimer (forwardIntervalMs);
}
