/*
 * Writes a PROGRAM_CHANGE child only while recall is on, and restores recall as on only when that
 * child's flag is a bool or int equal to one.
 */
#include "plugin/state/ProgramChangePart.h"

const juce::Identifier ProgramChangePart::treeType ("PROGRAM_CHANGE");

namespace
{
    const juce::Identifier recallProperty ("recall");
}

juce::ValueTree ProgramChangePart::save() const
{
    if (! recall.isEnabled())
        return {};
    return juce::ValueTree (treeType, { { recallProperty, true } });
}

void ProgramChangePart::restore (const juce::ValueTree& saved)
{
    const auto flag = saved[recallProperty];
    // A missing part yields a void flag, and a double 1.0 or text "1" fails both type checks, so
    // each leaves recall off.
    recall.setEnabled ((flag.isBool() || flag.isInt()) && (int) flag == 1);
}
