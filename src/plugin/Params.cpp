/*
 * Builds the host-facing parameter layout from Params::table, with one float parameter per row
 * using the row's id, name, range and default. Each parameter converts between value and text
 * according to the row's unit.
 */
#include "plugin/Params.h"

#include "engine/ParameterRange.h"

namespace Params
{

juce::String toText (Unit unit, float value)
{
    switch (unit)
    {
        // Percent is truncated toward zero, so 0.456 gives "45 %". Decibels show one decimal, so
        // -6.02 gives "-6.0 dB".
        case Unit::percent:  return juce::String ((int) (value * 100.0f)) + " %";
        case Unit::decibels: return juce::String (value, 1) + " dB";
    }
    // Reached only for a unit the switch does not list, and then the text is empty.
    return {};
}

float fromText (Unit unit, const juce::String& text)
{
    // "45 %" reads as 45 and is returned as 0.45. Text without a leading number reads as 0.
    const float number = text.trim().getFloatValue(); // reads up to the unit
    return unit == Unit::percent ? number / 100.0f : number;
}

juce::AudioProcessorValueTreeState::ParameterLayout createLayout()
{
    std::vector<std::unique_ptr<juce::RangedAudioParameter>> parameters;

    for (const auto& spec : table)
    {
        const auto unit = spec.unit;
        // The unit is captured by value, so each lambda stays valid after the loop's spec goes out
        // of scope.
        parameters.push_back (std::make_unique<juce::AudioParameterFloat> (
            juce::ParameterID { spec.id, 1 }, spec.name,
            rangeOf (spec),
            spec.defaultValue,
            juce::AudioParameterFloatAttributes()
                .withStringFromValueFunction ([unit] (float value, int) { return toText (unit, value); })
                .withValueFromStringFunction ([unit] (const juce::String& text) { return fromText (unit, text); })));
    }

    return { parameters.begin(), parameters.end() };
}

} // namespace Params
