#pragma once

#include "engine/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>

// Every program's values, kept ready for the audio thread: program n + 1 answers Program
// Change n. The message thread writes a program whole, the audio thread reads it whole, with no
// lock and no allocation: each program has a sequence count that is odd while it is written, and
// a read that saw it change is not used.
class ProgramTable
{
public:
    static constexpr int numPrograms = 128;

    struct Program
    {
        std::array<float, Params::count> normalised {};
        juce::uint32 rows = 0; // bit r: the program sets row r; 0: no program
    };

    // Message thread: program 1..128; a program with no rows removes it.
    void publish (int program, const Program& values) noexcept;

    // Audio thread: false when there is no such program, or it is being written just now.
    bool read (int program, Program& values) const noexcept;

private:
    struct Slot
    {
        std::atomic<juce::uint32> sequence { 0 };
        std::atomic<juce::uint32> rows { 0 };
        std::array<std::atomic<float>, Params::count> normalised {};
    };

    std::array<Slot, numPrograms> slots;
};
