#pragma once

#include "ui/Theme.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace rir::ui
{

// The kit's look: the theme its components paint with (see themeOf), the framework components'
// colours taken from it, and its own knob drawing. Whoever sets a new theme tells the components
// with sendLookAndFeelChange(), as with any change of look-and-feel.
class RirLookAndFeel : public juce::LookAndFeel_V4
{
public:
    explicit RirLookAndFeel (const Theme& theme = obsidianTheme());
    ~RirLookAndFeel() override = default;

    const Theme& getTheme() const noexcept { return theme; }
    void setTheme (const Theme& newTheme);

    // Track, value arc with glow, face, rim and pointer. Only the theme decides the colours;
    // the slider's own colours and state are ignored on purpose.
    void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                           float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                           juce::Slider& slider) override;

private:
    Theme theme;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (RirLookAndFeel)
};

// The theme a component paints with: its look-and-feel's, or the obsidian palette under any
// other look-and-feel. Read at each paint, so a component never holds an old copy.
const Theme& themeOf (const juce::Component& component);

} // namespace rir::ui
