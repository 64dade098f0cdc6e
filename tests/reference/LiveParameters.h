#pragma once

#include "OrganEngine.h"
#include "ParameterTable.h"
#include "ReferenceOrgan.h"

#include <array>
#include <atomic>

namespace reference
{
    // The fourteen live values, owned here and read by an engine and the reference alike, in the
    // parameter table's order (which reference::Parameters follows too).
    struct LiveParameters
    {
        static constexpr int count = (int) Params::count;
        static constexpr int drive = (int) Params::drive, volume = (int) Params::volume;

        std::array<std::atomic<float>, count> values;

        LiveParameters()
        {
            for (size_t i = 0; i < (size_t) count; ++i)
                values[i] = Params::table[i].defaultValue;
        }

        void set (int index, float value) { values[(size_t) index].store (value); }

        EngineParameters forEngine()
        {
            std::array<std::atomic<float>*, Params::count> live {};
            for (size_t i = 0; i < (size_t) count; ++i)
                live[i] = &values[i];
            return EngineParameters::fromTable (live);
        }

        Parameters forReference()
        {
            Parameters p;
            for (size_t i = 0; i < (size_t) count; ++i)
                p.values[i] = &values[i];
            return p;
        }
    };
}
