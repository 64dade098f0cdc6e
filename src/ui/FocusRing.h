#pragma once

#include "ui/RirLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace rir::ui
{

// Whether a control shows that it has the keyboard focus. Shown when the focus came from the
// keyboard or the program (Tab, a screen reader), or once a key was used on the control; not
// when a mouse click gave it, so a mouse user never sees a ring.
class FocusRing
{
public:
    // Each takes the component that paints the ring, which repaints on every change.
    void gained (juce::Component& painter, juce::Component::FocusChangeType cause)
    {
        show (painter, cause != juce::Component::focusChangedByMouseClick);
    }

    void lost (juce::Component& painter)    { show (painter, false); }
    void keyUsed (juce::Component& painter) { show (painter, true); } // from the focused control's keyPressed

    bool isShown() const noexcept { return shown; }

    // A 2 px accent line just inside the painter's edge, with a 1 px line of the window's colour
    // inside it so it also reads against the white keys.
    static void paint (juce::Graphics& g, const juce::Component& painter, float cornerSize)
    {
        const auto& theme = themeOf (painter);
        const auto area = painter.getLocalBounds().toFloat();
        g.setColour (theme.background);
        g.drawRoundedRectangle (area.reduced (2.5f), juce::jmax (0.0f, cornerSize - 2.0f), 1.0f);
        g.setColour (theme.accent);
        g.drawRoundedRectangle (area.reduced (1.0f), cornerSize, 2.0f);
    }

private:
    bool shown = false;

    // The kept frame only draws again what asked to repaint.
    void show (juce::Component& painter, bool shouldShow)
    {
        if (shown == shouldShow)
            return;
        shown = shouldShow;
        painter.repaint();
    }
};

} // namespace rir::ui
