#pragma once

#include "engine/ParameterTable.h"

#include <array>
#include <atomic>

// The engine's input: every row's live value, in the table's order, and a copy of them all read
// at one moment. The owner (the plug-in's parameter tree, a test) keeps the values; the engine
// keeps the pointers it was given at construction and never looks a parameter up by name.
namespace Params
{
    using LiveValues = std::array<const std::atomic<float>*, count>;

    struct Snapshot
    {
        std::array<float, count> values {};

        float operator[] (Index row) const noexcept { return values[row]; }

        // Drawbar k (0 for 16' to numDrawbars - 1 for 1').
        float drawbar (std::size_t k) const noexcept { return values[bar1 + k]; }

        static Snapshot read (const LiveValues& live) noexcept
        {
            Snapshot snapshot;
            for (std::size_t row = 0; row < count; ++row)
                snapshot.values[row] = live[row]->load (std::memory_order_relaxed);
            return snapshot;
        }
    };
}
