// The knobs' MIDI learn: each knob's context menu and the marks that show what it answers.
#include "ui/PluginEditor.h"

#include "ui/LabeledKnob.h"

juce::PopupMenu OrganEditor::midiLearnMenu (Params::Index parameter) const
{
    const auto& learn = organ.midiLearn;
    const auto mapping = learn.mappingOf (parameter);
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

void OrganEditor::chooseMidiLearnItem (Params::Index parameter, int item)
{
    auto& learn = organ.midiLearn;
    switch (item)
    {
        case learnItem:
            if (learn.learningParameter() == (int) parameter)
            {
                learn.cancelLearning();
                break;
            }
            learn.startLearning (parameter);
            // Escape cancels: the window takes the keys while a knob learns.
            setWantsKeyboardFocus (true);
            if (isShowing())
                grabKeyboardFocus();
            break;
        case forgetItem:    learn.forget (parameter); break;
        case invertItem:    if (const auto mapping = learn.mappingOf (parameter)) learn.setInverted (parameter, ! mapping->inverted); break;
        case forgetAllItem: learn.forgetAll(); break;
        default: break;
    }
    showMidiLearnMarks();
}

// Each knob shows the controller it answers and whether it is learning; nothing when neither.
void OrganEditor::showMidiLearnMarks()
{
    const auto& learn = organ.midiLearn;
    shownMidiLearnRevision = learn.getRevision();

    for (size_t i = 0; i < controls.size() && i < Params::count; ++i)
        if (auto* knob = dynamic_cast<rir::ui::LabeledKnob*> (controls[i].get()))
        {
            const auto row = (Params::Index) i;
            const auto mapping = learn.mappingOf (row);
            knob->setMark (mapping ? "CC" + juce::String (mapping->controller) : juce::String(),
                           learn.learningParameter() == (int) row);
        }

    if (learn.learningParameter() == MidiLearn::noParameter)
        setWantsKeyboardFocus (false);
}
