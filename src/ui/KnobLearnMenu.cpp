/*
 * Builds a knob's MIDI learn menu from its current mapping and the learning state, and turns a
 * chosen item ID back into a call on the shared MidiLearn.
 */
#include "ui/KnobLearnMenu.h"

juce::PopupMenu KnobLearnMenu::menuFor (Params::Index parameter) const
{
    const auto mapping = learn.mappingOf (parameter);
    // If another knob is learning, this comparison is false, so this knob's menu offers to learn
    // rather than to cancel.
    const bool learning = learn.learningParameter() == (int) parameter;

    juce::PopupMenu menu;
    menu.addItem (learnItem, learning ? "Cancel learning" : "Learn MIDI controller");
    menu.addItem (forgetItem, mapping ? "Forget MIDI controller (" + MidiLearn::describe (*mapping) + ")" : "Forget MIDI controller",
                  mapping.has_value());
    menu.addItem (invertItem, "Invert", mapping.has_value(), mapping.has_value() && mapping->inverted);
    menu.addSeparator();
    menu.addItem (forgetAllItem, "Forget all MIDI controllers", learn.hasMappings());
    return menu;
}

bool KnobLearnMenu::choose (Params::Index parameter, int item)
{
    switch (item)
    {
        case learnItem:
            // Choosing Learn again while this knob already learns cancels it, and returns false
            // because nothing now waits for a controller.
            if (learn.learningParameter() == (int) parameter)
            {
                learn.cancelLearning();
                return false;
            }
            learn.startLearning (parameter);
            return true;
        case forgetItem:    learn.forget (parameter); break;
        case invertItem:    if (const auto mapping = learn.mappingOf (parameter)) learn.setInverted (parameter, ! mapping->inverted); break;
        case forgetAllItem: learn.forgetAll(); break;
        default: break;
    }
    return false;
}
