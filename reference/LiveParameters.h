#pragma once

#include "engine/OrganDesign.h"
#include "engine/ParameterSnapshot.h"
#include "ReferenceOrgan.h"

#include <array>
#include <atomic>

namespace reference
{
    // The reference keeps its own copy of the organ's counts on purpose; the two must agree.
    static_assert (std::tuple_size_v<decltype (Parameters::values)> == Params::count, "one value per parameter row");
    static_assert (Organ::numVoices == OrganDesign::numVoices, "the same polyphony");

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

        Params::LiveValues forEngine() const
        {
            Params::LiveValues live {};
            for (size_t i = 0; i < (size_t) count; ++i)
                live[i] = &values[i];
            return live;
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
