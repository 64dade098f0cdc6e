#include "engine/ParameterTable.h"

#include <juce_audio_basics/juce_audio_basics.h>

#include <gtest/gtest.h>

// Every target (Linux x86-64 and aarch64, Windows) must read a parameter value back as the others
// do, or a project saved on one reopens a hair off on another. Values on their parameter's grid,
// taken to the host's 0..1 and back through the snapped range as the plug-in's parameters do,
// are the values themselves, exactly.
//
// On aarch64 this holds only with floating-point contraction off: GCC fuses the snapping's
// start + step * steps into one multiply-add there, and -10 dB reads back as -9.99999905, 0 dB
// as 8.9e-7. (Grid points such as 0.75 on the 0.001 grid read back one ulp off on every target,
// contraction or not, so they are not listed.)
TEST (ParameterTable, GridValuesSurviveTheHostRangeExactly)
{
    struct Case { Params::Index index; float value; };
    const Case cases[] {
        { Params::volume, -60.0f }, { Params::volume, -20.0f }, { Params::volume, -10.0f },
        { Params::volume, -6.0f },  { Params::volume, -3.0f },  { Params::volume, 0.0f },
        { Params::volume, 6.0f },
        { Params::bar1, 0.0f }, { Params::bar1, 0.5f }, { Params::bar1, 1.0f }, { Params::drive, 0.25f },
    };

    // The volume's default is among them: the value every new instance starts from.
    EXPECT_EQ (Params::table[Params::volume].defaultValue, -10.0f);

    for (const auto& [index, value] : cases)
    {
        const auto& spec = Params::table[index];
        SCOPED_TRACE ((juce::String (spec.id) + " at " + juce::String (value)).toStdString());
        const juce::NormalisableRange<float> range (spec.minimum, spec.maximum, spec.step, spec.skew);

        EXPECT_EQ (range.snapToLegalValue (range.convertFrom0to1 (range.convertTo0to1 (value))), value);
        EXPECT_EQ (range.snapToLegalValue (value), value);
    }
}
