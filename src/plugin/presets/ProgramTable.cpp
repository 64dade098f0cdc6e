/*
 * Writes and reads one program slot under a sequence count: publish makes the count odd, stores
 * the rows and values, then makes it even again; read keeps its copy only if the count was even
 * before and unchanged after.
 */
#include "plugin/presets/ProgramTable.h"

static_assert (Params::count <= 32, "a program's rows are the bits of one word");

void ProgramTable::publish (int program, const Program& values) noexcept
{
    if (program < 1 || program > numPrograms)
        return;

    auto& slot = slots[(size_t) program - 1];
    const auto sequence = slot.sequence.load (std::memory_order_relaxed);
    slot.sequence.store (sequence + 1, std::memory_order_relaxed);
    // The fence orders the odd count before the value stores, so a reader that sees any new value
    // also sees the count changed.
    std::atomic_thread_fence (std::memory_order_release);

    slot.rows.store (values.rows, std::memory_order_relaxed);
    for (size_t row = 0; row < Params::count; ++row)
        slot.normalised[row].store (values.normalised[row], std::memory_order_relaxed);

    slot.sequence.store (sequence + 2, std::memory_order_release);
}

bool ProgramTable::read (int program, Program& values) const noexcept
{
    if (program < 1 || program > numPrograms)
        return false;

    const auto& slot = slots[(size_t) program - 1];
    const auto before = slot.sequence.load (std::memory_order_acquire);
    if ((before & 1u) != 0)
        return false;

    values.rows = slot.rows.load (std::memory_order_relaxed);
    for (size_t row = 0; row < Params::count; ++row)
        values.normalised[row] = slot.normalised[row].load (std::memory_order_relaxed);

    std::atomic_thread_fence (std::memory_order_acquire);
    // A consistent copy with no rows still reads as no program.
    return slot.sequence.load (std::memory_order_relaxed) == before && values.rows != 0;
}
