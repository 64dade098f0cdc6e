/*
 * Saves the learned mappings as a tree with one MAP child per mapped parameter, holding its id,
 * channel, controller and inversion, and restores them from such a tree. Restore builds a fresh
 * set of mappings, checking each child's types and ranges. It then hands the whole set to the
 * learner in one replaceMappings call.
 */
#include "plugin/state/MidiLearnPart.h"

#include <algorithm>
#include <cmath>

const juce::Identifier MidiLearnPart::treeType ("MIDI_LEARN");

namespace
{
    const juce::Identifier mappingType ("MAP"), parameterProperty ("param"), channelProperty ("channel"),
                           controllerProperty ("cc"), invertedProperty ("inverted");

    // A whole number in [low, high] from a saved property, or nothing for any other type or value.
    std::optional<int> wholeNumber (const juce::var& value, int low, int high)
    {
        // Strings and other types are refused before the conversion, so text holding a numeral
        // never counts as a number.
        if (! (value.isInt() || value.isInt64() || value.isDouble()))
            return std::nullopt;
        const double number = value;
        // The negated range test also refuses NaN; 3.5 fails the floor check, while 7.0 passes and
        // returns 7.
        if (! (number >= low && number <= high) || number != std::floor (number))
            return std::nullopt;
        return (int) number;
    }
}

juce::ValueTree MidiLearnPart::save() const
{
    // With no mappings the result is an invalid tree, so no empty MIDI_LEARN node is saved.
    if (! learn.hasMappings())
        return {};

    juce::ValueTree tree (treeType);
    for (size_t row = 0; row < Params::count; ++row)
        if (const auto mapping = learn.mappingOf ((Params::Index) row))
            tree.appendChild (juce::ValueTree (mappingType, { { parameterProperty, juce::String (Params::table[row].id) },
                                                              { channelProperty, mapping->channel },
                                                              { controllerProperty, mapping->controller },
                                                              { invertedProperty, mapping->inverted } }),
                              nullptr);
    return tree;
}

void MidiLearnPart::restore (const juce::ValueTree& tree)
{
    MidiLearn::Mappings restored;

    // The first mapping of each parameter and of each controller counts; the rest are ignored.
    // A tree of absurd size is read only as far as there could be sound mappings in it.
    const int childrenToRead = juce::jmin (tree.getNumChildren(), 1024);
    for (int i = 0; i < childrenToRead; ++i)
    {
        const auto child = tree.getChild (i);
        if (! child.hasType (mappingType) || ! child[parameterProperty].isString())
            continue;

        const auto row = Params::indexOf (child[parameterProperty].toString().toStdString());
        const auto channel = wholeNumber (child[channelProperty], 1, 16);
        const auto controller = wholeNumber (child[controllerProperty], 0, 127);
        const auto inverted = child[invertedProperty];
        // Inversion accepts a bool or the integers 0 and 1; a 2 or a string drops the whole child.
        const bool invertedIsFlag = inverted.isBool() || (inverted.isInt() && ((int) inverted == 0 || (int) inverted == 1));

        // An already filled restored[row] means an earlier child claimed this parameter, so this
        // child is skipped.
        if (row == Params::count || ! channel || ! controller || ! invertedIsFlag || restored[row].has_value())
            continue;

        const MidiLearn::Mapping mapping { *channel, *controller, (bool) inverted };
        // A controller already bound on the same channel keeps its first parameter; the same
        // controller number on another channel is still free.
        const bool controllerTaken = std::any_of (restored.begin(), restored.end(), [&mapping] (const auto& other)
        {
            return other.has_value() && other->channel == mapping.channel && other->controller == mapping.controller;
        });
        if (MidiLearn::isValid (mapping) && ! controllerTaken)
            restored[row] = mapping;
    }

    learn.replaceMappings (restored);
}
