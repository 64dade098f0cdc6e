#pragma once

#include "OrganEngine.h"
#include "ReferenceOrgan.h"

#include <array>
#include <atomic>

namespace reference
{
    // The fourteen live values, owned here and read by an engine and the reference alike,
    // indexed as reference::Parameters orders them.
    struct LiveParameters
    {
        static constexpr int count = 14;
        static constexpr int drive = 12, volume = 13;

        std::array<std::atomic<float>, count> values;

        LiveParameters()
        {
            // The instrument's defaults.
            constexpr float defaults[count] { 0.9f, 0.0f, 0.9f, 0.7f, 0.0f, 0.4f, 0.0f, 0.0f, 0.2f,
                                              0.3f, 0.2f, 0.4f, 0.25f, -10.0f };
            for (int i = 0; i < count; ++i)
                values[(size_t) i] = defaults[i];
        }

        void set (int index, float value) { values[(size_t) index].store (value); }

        EngineParameters forEngine()
        {
            EngineParameters p;
            for (size_t k = 0; k < p.voices.bars.size(); ++k)
                p.voices.bars[k] = &values[k];
            p.voices.perc = &values[9];
            p.voices.vibrato = &values[10];
            p.voices.rotary = &values[11];
            p.drive = &values[(size_t) drive];
            p.volume = &values[(size_t) volume];
            return p;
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
