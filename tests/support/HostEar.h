/*
 * Counts, per parameter index, what a listening host would be told: each value change and each
 * gesture's begin and end. A test can then check that a gesture's begins match its ends, with
 * changes between them; reset zeroes all three counts between steps.
 */
#pragma once

#include "engine/ParameterTable.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>

namespace test
{
    // What a host hears of the parameters, per parameter: gestures and value changes.
    struct HostEar : juce::AudioProcessorListener
    {
        // The index goes into the array unchecked, so it must be below Params::count.
        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float) override { ++changes[(size_t) index]; }
        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
        void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { ++begins[(size_t) index]; }
        void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override   { ++ends[(size_t) index]; }

        void reset() { changes = {}; begins = {}; ends = {}; }

        std::array<int, Params::count> changes {}, begins {}, ends {};
    };
}
