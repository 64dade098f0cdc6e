/*
 * Checks the fourteen host parameters against a literal table of IDs, names, ranges, steps, skews
 * and defaults, then checks how the volume's skew and the drawbars' steps map normalised values,
 * and how values turn into display text and typed text back into values. Each test builds a fresh
 * OrganProcessor and reads its parameters through the processor or its apvts. The tests share no
 * state and can run in any order.
 */
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    // One row of the expected layout; its fields mirror the parameter's NormalisableRange plus the
    // default in real units.
    struct ExpectedParameter
    {
        const char* id;
        const char* name;
        // A skew of 1 is linear; only volume has a different skew (2.5), which gives more of the
        // knob's travel to the loud end.
        float minimum, maximum, interval, skew, defaultValue;
    };

    // The contract with saved projects and hosts' automation, written out as literals on purpose
    // (not read from the parameter table): renaming an ID, or moving a range or a default, must
    // fail here.
    constexpr ExpectedParameter expectedLayout[] = {
        { "bar1", "16'",        0.0f,  1.0f, 0.001f, 1.0f, 0.9f },
        { "bar2", "5 1/3'",     0.0f,  1.0f, 0.001f, 1.0f, 0.0f },
        { "bar3", "8'",         0.0f,  1.0f, 0.001f, 1.0f, 0.9f },
        { "bar4", "4'",         0.0f,  1.0f, 0.001f, 1.0f, 0.7f },
        { "bar5", "2 2/3'",     0.0f,  1.0f, 0.001f, 1.0f, 0.0f },
        { "bar6", "2'",         0.0f,  1.0f, 0.001f, 1.0f, 0.4f },
        { "bar7", "1 3/5'",     0.0f,  1.0f, 0.001f, 1.0f, 0.0f },
        { "bar8", "1 1/3'",     0.0f,  1.0f, 0.001f, 1.0f, 0.0f },
        { "bar9", "1'",         0.0f,  1.0f, 0.001f, 1.0f, 0.2f },
        { "perc", "Percussion", 0.0f,  1.0f, 0.001f, 1.0f, 0.3f },
        { "vibrato", "Vibrato", 0.0f,  1.0f, 0.001f, 1.0f, 0.2f },
        { "rotary", "Rotary",   0.0f,  1.0f, 0.001f, 1.0f, 0.4f },
        { "drive", "Drive",     0.0f,  1.0f, 0.001f, 1.0f, 0.25f },
        { "volume", "Volume", -60.0f,  6.0f, 0.1f,   2.5f, -10.0f },
    };
}

TEST (ParameterLayout, FourteenFloatParametersInOrderWithTheirRangesAndDefaults)
{
    OrganProcessor processor;
    const auto& parameters = processor.getParameters();
    // Checking the count first means an added or missing parameter fails here, before
    // expectedLayout is indexed past its end.
    ASSERT_EQ (parameters.size(), (int) std::size (expectedLayout));

    for (int i = 0; i < parameters.size(); ++i)
    {
        const auto& expected = expectedLayout[i];
        SCOPED_TRACE (expected.id);

        // ASSERT rather than EXPECT, so a parameter of another type stops this case before it is
        // dereferenced.
        auto* parameter = dynamic_cast<juce::AudioParameterFloat*> (parameters[i]);
        ASSERT_NE (parameter, nullptr);
        EXPECT_EQ (parameter->getParameterID(), expected.id);
        EXPECT_EQ (parameter->getVersionHint(), 1);
        EXPECT_EQ (parameter->getName (100), expected.name);
        EXPECT_TRUE (parameter->isAutomatable());
        EXPECT_FALSE (parameter->isMetaParameter());
        EXPECT_EQ (parameter->getLabel(), "");

        EXPECT_EQ (parameter->range.start, expected.minimum);
        EXPECT_EQ (parameter->range.end, expected.maximum);
        EXPECT_EQ (parameter->range.interval, expected.interval);
        EXPECT_EQ (parameter->range.skew, expected.skew);
        EXPECT_FALSE (parameter->range.symmetricSkew);

        EXPECT_EQ (parameter->get(), expected.defaultValue);
        // The base class's getDefaultValue is normalised, so it is converted back to real units.
        // For volume that is 0.49953 back to -10.
        EXPECT_FLOAT_EQ (parameter->convertFrom0to1 (static_cast<juce::AudioProcessorParameter*> (parameter)->getDefaultValue()), expected.defaultValue);
    }
}

TEST (ParameterLayout, VolumeIsSkewedTowardsTheTopAndSnapsToTenthsOfADecibel)
{
    OrganProcessor processor;
    auto* volume = processor.apvts.getParameter ("volume");

    // -10 dB is (−10+60)/66 = 0.7576 of the range, and 0.7576^2.5 = 0.4995. Going back,
    // 0.5^(1/2.5) × 66 − 60 = −9.98, which snaps to −10.0 on the 0.1 steps. 0.25 gives −22.09,
    // which snaps to −22.1.
    EXPECT_NEAR (volume->getDefaultValue(), 0.49953f, 1e-5f);
    EXPECT_FLOAT_EQ (volume->convertFrom0to1 (0.5f), -10.0f);
    EXPECT_FLOAT_EQ (volume->convertFrom0to1 (0.25f), -22.1f);
    EXPECT_NEAR (volume->convertTo0to1 (0.0f), 0.788f, 1e-3f);

    auto* drawbar = processor.apvts.getParameter ("bar1");
    // Drawbars snap to 0.001 steps, so 0.12345 lands on 0.123.
    EXPECT_FLOAT_EQ (drawbar->convertFrom0to1 (0.12345f), 0.123f);
}

TEST (ParameterLayout, ValueTextsUseThePercentAndDecibelFormatters)
{
    struct Case { const char* id; float value; const char* text; };
    // The percent texts are whole numbers and never round up: 0.999 shows as 99 % and 0.005 as 0
    // %.
    const Case cases[] = {
        { "bar1", 0.9f, "90 %" },    { "bar2", 0.25f, "25 %" },  { "bar3", 0.999f, "99 %" },
        { "bar4", 0.005f, "0 %" },   { "bar5", 0.0f, "0 %" },    { "bar6", 1.0f, "100 %" },
        { "perc", 0.3f, "30 %" },    { "drive", 0.55f, "55 %" },
        { "volume", -10.0f, "-10.0 dB" }, { "volume", 6.0f, "6.0 dB" }, { "volume", -60.0f, "-60.0 dB" },
        { "volume", 0.0f, "0.0 dB" },
    };

    OrganProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " " + juce::String (c.value));
        auto* parameter = processor.apvts.getParameter (c.id);
        // The expected texts are longer than the length of 2 passed here, so the formatters do not
        // cut to that length.
        EXPECT_EQ (parameter->getText (parameter->convertTo0to1 (c.value), 2), c.text);
    }
}

TEST (ParameterLayout, TypedTextsAreReadInTheParametersUnit)
{
    // A text box, a host or a screen reader hands over what the user typed, with or without the
    // unit. Percent texts are hundredths: "25" is a quarter, not 25 clamped to the top.
    struct Case { const char* id; const char* typed; float value; };
    // Out-of-range entries clamp to the range ("250 %" gives 1, "-90" gives −60), and surrounding
    // spaces are accepted.
    const Case cases[] = {
        { "bar1", "25 %", 0.25f }, { "bar1", "25", 0.25f }, { "bar1", " 7 % ", 0.07f }, { "bar1", "100 %", 1.0f },
        { "bar1", "250 %", 1.0f }, { "volume", "-12.5 dB", -12.5f }, { "volume", "-3", -3.0f }, { "volume", "-90", -60.0f },
    };

    OrganProcessor processor;
    for (const auto& c : cases)
    {
        SCOPED_TRACE (juce::String (c.id) + " \"" + c.typed + "\"");
        auto* parameter = processor.apvts.getParameter (c.id);
        // getValueForText returns a normalised value, so it is converted back before comparing.
        // The 1e-4 tolerance covers the float rounding of that round trip.
        EXPECT_NEAR (parameter->convertFrom0to1 (parameter->getValueForText (c.typed)), c.value, 1.0e-4f);
    }
}
