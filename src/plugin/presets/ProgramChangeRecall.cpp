/*
 * Turns incoming Program Change messages into parameter moves taken from a shared program table on
 * the audio thread, and counts each recall so the message thread can tell that one happened.
 */
#include "plugin/presets/ProgramChangeRecall.h"

ProgramChangeRecall::ProgramChangeRecall (const ProgramTable& table, HostMoves& movesToMake, bool controller127)
    : programs (table), moves (movesToMake), controller127IsProgramChange (controller127)
{
}

void ProgramChangeRecall::setEnabled (bool shouldRecall)
{
    enabled = shouldRecall;
    if (shouldRecall)
        moves.startForwarding();
}

void ProgramChangeRecall::process (const juce::MidiBuffer& midi) noexcept
{
    if (! enabled.load (std::memory_order_relaxed))
        return;

    for (const auto metadata : midi)
    {
        const auto* bytes = metadata.data;
        const int status = bytes[0] & 0xF0;
        // Numbers are one-based: Program Change 0 recalls program 1 and 127 recalls 128; the
        // channel is ignored.
        if (metadata.numBytes == 2 && status == 0xC0)
            recall ((bytes[1] & 0x7F) + 1);
        else if (controller127IsProgramChange && metadata.numBytes == 3 && status == 0xB0 && bytes[1] == 127)
            recall ((bytes[2] & 0x7F) + 1);
    }
}

void ProgramChangeRecall::recall (int program) noexcept
{
    ProgramTable::Program values;
    if (! programs.read (program, values))
        return;

    for (size_t row = 0; row < Params::count; ++row)
        if ((values.rows & (1u << row)) != 0)
            moves.move ((Params::Index) row, values.normalised[row]);

    lastProgram.store (program, std::memory_order_relaxed);
    // The count is released after lastProgram is stored, so a reader that acquires the new count
    // sees its program.
    recalls.fetch_add (1, std::memory_order_release);
}
