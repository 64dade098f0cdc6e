#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rir::ui
{
    // Gives the standalone program's window the organ's icon, which taskbars, docks and window
    // switchers show beside its title. Called whenever the editor moves to another window; a
    // plug-in's window belongs to its host and is left alone. Where the build compiles no icon
    // in (the Windows program has its icon as a resource), it does nothing.
    void showProgramIconOnWindowOf (juce::Component& editor);
}
