#pragma once

#include "engine/ParameterTable.h"

#include <juce_core/juce_core.h>

#include <algorithm>

// A row's range as hosts meet it: the plug-in's host layout, and the LV2 edition with control
// ports, which holds its port values as the plug-in holds a host's.
namespace Params
{
    // Normalised 0..1 with the row's skew, values on the row's step.
    inline juce::NormalisableRange<float> rangeOf (const Spec& spec)
    {
        return { spec.minimum, spec.maximum, spec.step, spec.skew };
    }

    // A value as the plug-in holds it once a host has set it: clamped, through the normalised
    // range and onto the step, as the framework's ranged parameter takes every host value (its
    // default too). 0.9 is held as 900 steps of 0.001, 0.90000004; an edition that plays the
    // table's 0.9 instead differs from the plug-in by about 2e-7 of full scale.
    inline float asHostsHoldIt (const Spec& spec, float value)
    {
        const auto range = rangeOf (spec);
        return range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (std::clamp (value, spec.minimum, spec.maximum))));
    }
}
