// The knobs' MIDI learn in the editor: what choosing in a knob's menu does to the window, and the
// marks that show what each knob answers.
#include "ui/PluginEditor.h"

void OrganEditor::chooseMidiLearnItem (Params::Index parameter, int item)
{
    // Escape cancels: the window takes the keys while a knob learns.
    if (learnMenu.choose (parameter, item))
    {
        setWantsKeyboardFocus (true);
        if (isShowing())
            grabKeyboardFocus();
    }
    showMidiLearnMarks();
}

// Each knob shows the controller it answers and whether it is learning; nothing when neither.
void OrganEditor::showMidiLearnMarks()
{
    const auto& learn = organ.midiLearn;
    shownMidiLearnRevision = learn.getRevision();

    for (size_t i = 0; i < controls.size() && i < Params::count; ++i)
    {
        const auto row = (Params::Index) i;
        const auto mapping = learn.mappingOf (row);
        controls[i]->setMark (mapping ? "CC" + juce::String (mapping->controller) : juce::String(),
                              learn.learningParameter() == (int) row);
    }

    if (learn.learningParameter() == MidiLearn::noParameter)
        setWantsKeyboardFocus (false);
}
