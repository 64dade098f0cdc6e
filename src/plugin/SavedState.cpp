#include "SavedState.h"

#include "ParameterTable.h"

namespace SavedState
{

juce::ValueTree parametersAsPlayed (juce::AudioProcessorValueTreeState& state)
{
    static const juce::Identifier idProperty ("id"), valueProperty ("value");

    auto tree = state.copyState();

    for (const auto& row : Params::table)
    {
        auto child = tree.getChildWithProperty (idProperty, juce::String (row.id));
        auto* parameter = state.getParameter (row.id);
        if (! child.isValid() || parameter == nullptr)
            continue;

        // Compared where the parameter keeps its value, on its grid and normalised: 0.75 saved
        // for a parameter that holds 0.75000006 reopens as the same value and stays as saved.
        const float played = state.getRawParameterValue (row.id)->load();
        const auto savedDefault = parameter->convertFrom0to1 (parameter->getDefaultValue());
        const float saved = (float) (double) child.getProperty (valueProperty, savedDefault);

        if (parameter->convertTo0to1 (saved) != parameter->convertTo0to1 (played))
            child.setProperty (valueProperty, played, nullptr);
    }

    return tree;
}

} // namespace SavedState
