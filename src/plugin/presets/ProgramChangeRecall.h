#pragma once

#include "plugin/learn/HostMoves.h"
#include "plugin/presets/ProgramTable.h"

#include <atomic>

// Program Change recalls a program, when the user switched it on: Program Change n on any
// channel sets what program n + 1 sets, from the block the message arrives in, and the host is
// told as a hand on the controls would tell it. A number with no program does nothing. Off, the
// messages do nothing here. Bank Select is not read.
class ProgramChangeRecall
{
public:
    // controller127IsProgramChange: where the framework hands the plug-in a host's Program Change
    // as controller 127 carrying the number (see HostWorkarounds).
    ProgramChangeRecall (const ProgramTable& programs, HostMoves& moves, bool controller127IsProgramChange);

    // Message thread.
    void setEnabled (bool shouldRecall);
    bool isEnabled() const noexcept { return enabled.load(); }

    // The last program recalled (1..128), 0 before the first; and how many recalls there were,
    // so that the same program recalled again shows too.
    int lastRecalled() const noexcept { return lastProgram.load (std::memory_order_relaxed); }
    int recallCount() const noexcept { return recalls.load (std::memory_order_acquire); }

    // Audio thread.
    void process (const juce::MidiBuffer& midi) noexcept;

private:
    const ProgramTable& programs;
    HostMoves& moves;
    const bool controller127IsProgramChange;
    std::atomic<bool> enabled { false };
    std::atomic<int> lastProgram { 0 }, recalls { 0 };

    void recall (int program) noexcept;
};
