/*
 * Turns a Theme into the framework's colour IDs and draws rotary sliders from that theme alone.
 * setTheme stores its own copy of the theme before setting the colours, so the getTheme reference
 * stays valid whatever happens to the caller's Theme. themeOf reads the theme back for any
 * component and falls back to the obsidian palette when the component's look-and-feel is some
 * other class.
 */
#include "ui/RirLookAndFeel.h"

namespace rir::ui
{

RirLookAndFeel::RirLookAndFeel (const Theme& themeToUse)
{
    // The constructor goes through setTheme, so the colour IDs are set exactly as they are on a
    // later theme change.
    setTheme (themeToUse);
}

void RirLookAndFeel::setTheme (const Theme& newTheme)
{
    theme = newTheme;

    setColour (juce::ResizableWindow::backgroundColourId, theme.background);
    setColour (juce::Slider::textBoxTextColourId, theme.text);
    // An ARGB value of zero is fully transparent, which hides the text box outline.
    setColour (juce::Slider::textBoxOutlineColourId, juce::Colour (0x00000000u));
    setColour (juce::Label::textColourId, theme.text);
    setColour (juce::ComboBox::backgroundColourId, theme.background);
    setColour (juce::ComboBox::textColourId, theme.text);
    setColour (juce::ComboBox::outlineColourId, theme.outline);
    setColour (juce::ComboBox::arrowColourId, theme.accent);
    setColour (juce::PopupMenu::backgroundColourId, theme.panel);
    // An alpha of 0x40 out of 0xFF is about a quarter of full opacity, the same tint as the knob's
    // glow.
    setColour (juce::PopupMenu::highlightedBackgroundColourId, theme.accent.withAlpha ((juce::uint8) 0x40));
    setColour (juce::TextButton::buttonColourId, theme.panel);
    setColour (juce::TextButton::buttonOnColourId, theme.accent);
    setColour (juce::TextButton::textColourOffId, theme.textDim);
    // The on-state text uses the background colour so that it reads against the accent fill of
    // buttonOnColourId.
    setColour (juce::TextButton::textColourOnId, theme.background);
}

void RirLookAndFeel::drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height,
                                       float sliderPosProportional, float rotaryStartAngle, float rotaryEndAngle,
                                       juce::Slider&)
{
    // The inset leaves room for the glow, which reaches beyond the knob radius.
    const float inset = 6.0f;
    // A 60 by 40 area gives areaW 48 and areaH 28, so radius is 14 and the centre is at (x + 30, y
    // + 20). With the obsidian ratio of 0.16, lineW is 2.24, arcRadius is 12.88 and faceRadius is
    // about 10.19.
    const float areaW = juce::jmax (0.0f, (float) width - 2.0f * inset);
    const float areaH = juce::jmax (0.0f, (float) height - 2.0f * inset);
    const float radius = juce::jmin (areaW, areaH) * 0.5f;
    const float cx = (float) x + inset + areaW * 0.5f;
    const float cy = (float) y + inset + areaH * 0.5f;

    // No room for a knob: show nothing, not even the dot a zero-size rim would leave.
    if (radius <= 0.0f)
        return;

    const float lineW = theme.knobArcRatio * radius;
    // The arc is centred half a stroke inside the radius, so the outer edge of the solid stroke
    // meets the radius.
    const float arcRadius = radius - lineW * 0.5f;
    // Keeping the face 1.7 strokes in from the radius leaves a gap between the face and the arc.
    const float faceRadius = radius - 1.7f * lineW;
    const float angle = rotaryStartAngle + sliderPosProportional * (rotaryEndAngle - rotaryStartAngle);

    const juce::PathStrokeType arcStroke (lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded);

    juce::Path track;
    // The track covers the full sweep from the start angle to the end angle, and the value arc is
    // drawn over it.
    track.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, rotaryEndAngle, true);
    g.setColour (theme.track);
    g.strokePath (track, arcStroke);

    juce::Path value;
    // The glow is the value arc stroked at twice the width and a quarter opacity, drawn first so
    // the solid stroke sits on top.
    value.addCentredArc (cx, cy, arcRadius, arcRadius, 0.0f, rotaryStartAngle, angle, true);
    g.setColour (theme.accent.withAlpha ((juce::uint8) 0x40));
    g.strokePath (value, juce::PathStrokeType (2.0f * lineW, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    g.setColour (theme.accent);
    g.strokePath (value, arcStroke);

    const juce::Rectangle<float> face (cx - faceRadius, cy - faceRadius, 2.0f * faceRadius, 2.0f * faceRadius);
    g.setColour (theme.knob.brighter (0.1f));
    g.fillEllipse (face);
    g.setColour (theme.outline);
    g.drawEllipse (face, 1.0f);

    // A bar with fully rounded ends on the upward vertical, turned to the value angle.
    juce::Path pointer;
    // In local coordinates the origin is the knob centre and negative y points up. The bar runs
    // from 0.88 of the face radius down 0.484 of it toward the centre, and its corner size is half
    // its width, which makes the ends fully round.
    pointer.addRoundedRectangle (-0.32f * lineW, -0.88f * faceRadius, 0.64f * lineW, 0.55f * 0.88f * faceRadius,
                                 0.32f * lineW, 0.32f * lineW);
    // Rotating before translating turns the bar about the knob centre. Done in the other order,
    // the bar would swing about the window origin.
    pointer.applyTransform (juce::AffineTransform::rotation (angle).translated (cx, cy));
    g.setColour (theme.accentBright);
    g.fillPath (pointer);
}

const Theme& themeOf (const juce::Component& component)
{
    // getLookAndFeel resolves through parent components to the default look-and-feel, so only a
    // RirLookAndFeel found along that chain supplies the theme.
    if (const auto* kit = dynamic_cast<const RirLookAndFeel*> (&component.getLookAndFeel()))
        return kit->getTheme();
    // This function-local static is built on the first fallback only, and the returned reference
    // stays valid for the whole program.
    static const Theme obsidian = obsidianTheme();
    return obsidian;
}

} // namespace rir::ui
