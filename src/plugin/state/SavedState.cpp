#include "plugin/state/SavedState.h"

#include "engine/ParameterTable.h"
#include "plugin/state/SafeTreeReader.h"

#include <cmath>

namespace
{
    const juce::Identifier idProperty ("id"), valueProperty ("value"), parameterType ("PARAM");
}

SavedState::SavedState (juce::AudioProcessorValueTreeState& stateToSave, std::vector<OptionalStatePart*> optionalParts)
    : state (stateToSave), parts (std::move (optionalParts))
{
}

void SavedState::write (juce::MemoryBlock& destination) const
{
    auto tree = parametersAsPlayed();
    if (! tree.isValid())
        return;

    for (const auto* part : parts)
        if (auto saved = part->save(); saved.isValid())
            tree.appendChild (saved, nullptr);

    juce::MemoryOutputStream stream (destination, false);
    tree.writeToStream (stream);
}

bool SavedState::restore (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return false;

    auto restored = SafeTreeReader::read (data, numBytes);
    if (! restored.isValid())
        return false;

    // Each part is read on its own and never reaches the parameters' tree.
    for (auto* part : parts)
    {
        part->restore (restored.getChildWithName (part->type()));
        for (int i = restored.getNumChildren(); --i >= 0;)
            if (restored.getChild (i).hasType (part->type()))
                restored.removeChild (i, nullptr);
    }

    state.replaceState (completedForRestore (restored));
    return true;
}

juce::ValueTree SavedState::parametersAsPlayed() const
{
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

juce::ValueTree SavedState::completedForRestore (juce::ValueTree restored) const
{
    const auto currentValue = [] (const juce::RangedAudioParameter& parameter)
    {
        return (double) parameter.convertFrom0to1 (parameter.getValue());
    };

    juce::StringArray named; // the parameters named by a later child
    for (int i = restored.getNumChildren(); --i >= 0;)
    {
        auto child = restored.getChild (i);

        // A parameter is named by text. The framework turns every child's ID into text to look it
        // up, and a NaN number turned into text is undefined behaviour: such a child names nothing.
        if (child.hasProperty (idProperty) && ! child[idProperty].isString())
        {
            restored.removeChild (i, nullptr);
            continue;
        }

        auto* parameter = child[idProperty].isString() ? state.getParameter (child[idProperty].toString()) : nullptr;

        // A parameter named twice (a damaged or crafted project): the last child is the one whose
        // value played until now, so it alone stays, and a save writes the value where a restore
        // reads it.
        if (parameter != nullptr && ! named.addIfNotAlreadyThere (child[idProperty].toString()))
        {
            restored.removeChild (i, nullptr);
            continue;
        }

        // A non-finite value would pass straight through the parameter's range into the sound.
        if (parameter != nullptr && child.hasProperty (valueProperty) && ! std::isfinite ((double) child[valueProperty]))
            child.setProperty (valueProperty, currentValue (*parameter), nullptr);
    }

    // A parameter the tree lacks would be reset to its default by replaceState.
    for (auto* parameter : state.processor.getParameters())
    {
        auto* ranged = dynamic_cast<juce::RangedAudioParameter*> (parameter);
        if (ranged == nullptr || restored.getChildWithProperty (idProperty, ranged->getParameterID()).isValid())
            continue;

        restored.appendChild (juce::ValueTree (parameterType, { { idProperty, ranged->getParameterID() },
                                                                { valueProperty, currentValue (*ranged) } }),
                              nullptr);
    }

    return restored;
}
