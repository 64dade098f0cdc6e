/*
 * Tests RirLookAndFeel in three ways: its colour table, judged by contrast between each text and
 * the surface under it; the colour ids it leaves at LookAndFeel_V4's defaults; and
 * drawRotarySlider painted into blank images. drawKnob builds a fresh look-and-feel per picture,
 * so every knob is drawn with the starting obsidian theme. centreOf and radiusOf give the square
 * inside a 6 px margin, and the radius fractions locate arc, glow and pointer so pixels can be
 * probed with uitest::polar. The knob tests run over two areas and two angle ranges, and check
 * where the knob may paint, when it paints nothing, and that the slider's own settings change
 * nothing.
 */
#include "UiKitTestHelpers.h"

#include "ui/RirLookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
    using uitest::hex;
    using uitest::near;
    using uitest::pixel;
    using uitest::polar;

    constexpr float pi = juce::MathConstants<float>::pi;

    // x, y, w, h is the area passed to drawRotarySlider; imageW and imageH size the canvas, so the
    // area can sit inside a larger image with room around it.
    struct KnobArea { int x, y, w, h; int imageW, imageH; };
    // Start and end angles in radians as drawRotarySlider takes them; the end may pass 2π.
    struct Range    { float start, end; };

    // Draws straight into a blank image with no component on screen; the slider only fills the
    // argument drawRotarySlider needs.
    juce::Image drawKnob (const KnobArea& area, float position, Range range, juce::Slider& slider)
    {
        rir::ui::RirLookAndFeel lookAndFeel;
        auto image = uitest::blankImage (area.imageW, area.imageH);
        juce::Graphics g (image);
        lookAndFeel.drawRotarySlider (g, area.x, area.y, area.w, area.h, position, range.start, range.end, slider);
        return image;
    }

    juce::Image drawKnob (const KnobArea& area, float position, Range range)
    {
        juce::Slider slider;
        return drawKnob (area, position, range, slider);
    }

    // The knob sits in the area less a 6 px margin: centre and radius of that square.
    juce::Point<float> centreOf (const KnobArea& a)
    {
        // For area { 20, 10, 150, 110 } the square inside the margin is 138 × 98, so the centre is
        // (20 + 6 + 69, 10 + 6 + 49) = (95, 65) and radiusOf gives min (138, 98) / 2 = 49.
        return { (float) a.x + 6.0f + (float) (a.w - 12) * 0.5f, (float) a.y + 6.0f + (float) (a.h - 12) * 0.5f };
    }

    float radiusOf (const KnobArea& a) { return (float) juce::jmin (a.w - 12, a.h - 12) * 0.5f; }

    // Radii as fractions of the knob radius: the arcs are 0.16 r thick, centred 0.08 r inside the
    // edge; the glow doubles that thickness; the pointer runs from 0.29 r to 0.64 r.
    constexpr float arcBand = 0.92f;
    // The arc spans 0.84 r to 1.00 r and the glow, 0.32 r thick about the same centre, spans 0.76
    // r to 1.08 r. 0.80 and 1.04 therefore lie in the glow but off the arc, and see glow alone.
    constexpr float glowInside = 0.80f;
    constexpr float glowOutside = 1.04f;
    // Halfway along the pointer: (0.29 + 0.64) / 2 ≈ 0.466.
    constexpr float pointerMiddle = 0.466f;

    // A square area filling its image (r = 69), and a wider, offset area in a larger image (r =
    // 49, set by its height).
    const KnobArea areas[] { { 0, 0, 150, 150, 150, 150 }, { 20, 10, 150, 110, 200, 140 } };
    // The first range starts past π and ends past 2π; the second crosses zero. π lies outside both
    // (1.2π > π, 2.8π < 3π, 0.75π < π), so the angle π is in the gap for either.
    const Range ranges[] { { 1.2f * pi, 2.8f * pi }, { -0.75f * pi, 0.75f * pi } };
}

TEST (UiKitLookAndFeel, EveryTextItColoursReadsOnTheSurfaceItIsDrawnOn)
{
    // The pairs a control paints together, judged by contrast (7 for values and menu text, 4.5
    // for a button's smaller text, 3 for marks) rather than by restating the colour table.
    rir::ui::RirLookAndFeel lookAndFeel;
    const auto colour = [&] (int id) { return lookAndFeel.findColour (id); };
    const auto window = colour (juce::ResizableWindow::backgroundColourId);

    // atLeast is the minimum contrast ratio for the pair. The "on differs from off" row compares
    // two surfaces, so a pressed button stands apart from a released one.
    struct Case { const char* what; int foreground, surface; double atLeast; };
    const Case cases[] {
        { "combo box text",          juce::ComboBox::textColourId,         juce::ComboBox::backgroundColourId,   7.0 },
        { "combo box arrow",         juce::ComboBox::arrowColourId,        juce::ComboBox::backgroundColourId,   3.0 },
        { "button text when off",    juce::TextButton::textColourOffId,    juce::TextButton::buttonColourId,     4.5 },
        { "button text when on",     juce::TextButton::textColourOnId,     juce::TextButton::buttonOnColourId,   7.0 },
        { "on differs from off",     juce::TextButton::buttonOnColourId,   juce::TextButton::buttonColourId,     3.0 },
    };
    for (const auto& c : cases)
        EXPECT_GE (uitest::contrastRatio (colour (c.foreground), colour (c.surface)), c.atLeast) << c.what;

    // Texts drawn straight on the window: a knob's value, a label.
    for (const int id : { (int) juce::Slider::textBoxTextColourId, (int) juce::Label::textColourId })
        EXPECT_GE (uitest::contrastRatio (colour (id), window), 7.0) << std::hex << id;

    // Outlines: a combo box has a visible one, a knob's value text none at all.
    EXPECT_GE (uitest::contrastRatio (colour (juce::ComboBox::outlineColourId), colour (juce::ComboBox::backgroundColourId)), 1.3);
    EXPECT_TRUE (colour (juce::Slider::textBoxOutlineColourId).isTransparent());

    // The highlighted menu item is a tint of the accent over the menu, not a solid block.
    const auto highlight = colour (juce::PopupMenu::highlightedBackgroundColourId);
    EXPECT_LT (highlight.getFloatAlpha(), 0.5f);
    EXPECT_GT (highlight.getFloatAlpha(), 0.1f);
    // Forced opaque, the highlight must equal the combo box arrow colour. The menu background must
    // be opaque so the tint always blends over a known colour.
    EXPECT_EQ (highlight.withAlpha (1.0f), colour (juce::ComboBox::arrowColourId));
    EXPECT_TRUE (colour (juce::PopupMenu::backgroundColourId).isOpaque());
}

TEST (UiKitLookAndFeel, LeavesOtherColourIdsAtTheDarkScheme)
{
    static const int ids[] { juce::Slider::thumbColourId, juce::Slider::rotarySliderFillColourId,
                             juce::Slider::rotarySliderOutlineColourId, juce::Label::backgroundColourId,
                             juce::TextEditor::backgroundColourId, juce::PopupMenu::textColourId };

    // Ids the look-and-feel does not set must read exactly as a plain LookAndFeel_V4 gives them.
    rir::ui::RirLookAndFeel ours;
    juce::LookAndFeel_V4 base;
    for (const int id : ids)
        EXPECT_EQ (ours.findColour (id), base.findColour (id)) << std::hex << id;
}

TEST (UiKitLookAndFeel, KnobShowsFaceTrackValueArcAndPointer)
{
    // The face is the theme's knob colour brightened by 0.1; the glow is the accent at a fixed low
    // alpha.
    const auto theme = rir::ui::obsidianTheme();
    const auto face = theme.knob.brighter (0.1f);
    const auto glow = theme.accent.withAlpha ((juce::uint8) 0x40);
    static const float positions[] { 0.0f, 0.5f, 1.0f };
    static const float probes[] { 0.1f, 0.25f, 0.4f, 0.6f, 0.75f, 0.9f };

    // Two areas × two ranges × three positions give twelve pictures. Each is probed at the centre,
    // at both ends of a pointer diameter and at six points along the arc.
    for (const auto& area : areas)
        for (const auto& range : ranges)
            for (const float p : positions)
            {
                SCOPED_TRACE ("area " + std::to_string (area.w) + "x" + std::to_string (area.h)
                              + " start " + std::to_string (range.start) + " p " + std::to_string (p));

                const auto image = drawKnob (area, p, range);
                const auto centre = centreOf (area);
                const float r = radiusOf (area);
                // The value's angle is linear in position: p = 0.5 on the first range gives 1.2π +
                // 0.5 × 1.6π = 2π.
                const float value = range.start + p * (range.end - range.start);

                EXPECT_PRED2 (near, pixel (image, centre), face) << hex (pixel (image, centre));

                const auto tip = pixel (image, polar (centre, pointerMiddle * r, value));
                EXPECT_PRED2 (near, tip, theme.accentBright) << hex (tip);
                // The same radius on the opposite side must show plain face, so the pointer runs
                // only one way from the centre.
                const auto opposite = pixel (image, polar (centre, pointerMiddle * r, value + pi));
                EXPECT_PRED2 (near, opposite, face) << hex (opposite);

                for (const float f : probes)
                {
                    // Skips a probe within 0.08 of the position, where the arc turns from fill to
                    // track. With these lists the nearest probe is 0.1 away, so each probe is
                    // checked.
                    if (std::abs (f - p) < 0.08f)
                        continue;

                    const float angle = range.start + f * (range.end - range.start);
                    // Probes before the value lie on the filled arc with glow on both sides; later
                    // ones lie on bare track with nothing around it. So at p = 0 all six show
                    // track, and at p = 1 all six show accent.
                    const bool filled = f < p;
                    const auto onArc = pixel (image, polar (centre, arcBand * r, angle));
                    const auto inside = pixel (image, polar (centre, glowInside * r, angle));
                    const auto outside = pixel (image, polar (centre, glowOutside * r, angle));

                    EXPECT_PRED2 (near, onArc, filled ? theme.accent : theme.track) << "f " << f << " " << hex (onArc);
                    EXPECT_PRED2 (near, inside, filled ? glow : juce::Colours::transparentBlack) << "f " << f << " " << hex (inside);
                    EXPECT_PRED2 (near, outside, filled ? glow : juce::Colours::transparentBlack) << "f " << f << " " << hex (outside);
                }

                // The gap between the ends of the range stays empty, even when full.
                const auto gap = pixel (image, polar (centre, arcBand * r, pi));
                // Alpha 0 means nothing was drawn there at all, not even faint glow.
                EXPECT_EQ (gap.getAlpha(), 0) << hex (gap);
            }
}

TEST (UiKitLookAndFeel, KnobPaintsOnlyInsideItsArea)
{
    // The glow reaches 0.08 r beyond the knob, which the 6 px margin holds while r <= 75.
    const KnobArea area { 30, 20, 162, 162, 222, 202 };
    // Here r = (162 − 12) / 2 = 75 and the centre is (111, 101). The glow's outer edge at 1.08 ×
    // 75 = 81 reaches x = 30 and 192 and y = 20 and 182, exactly the area's sides, so this is the
    // largest knob the margin contains.
    const auto image = drawKnob (area, 1.0f, ranges[0]);
    const juce::Rectangle<int> inside (area.x, area.y, area.w, area.h);

    // Counting every pixel of the image and of the area, then subtracting, gives the pixels
    // outside the area. The same count with alpha > 0 gives those painted there.
    const int outside = uitest::countPixels (image, image.getBounds(), [] (juce::Colour) { return true; })
                      - uitest::countPixels (image, inside, [] (juce::Colour) { return true; });
    const int paintedOutside = uitest::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() > 0; })
                             - uitest::countPixels (image, inside, [] (juce::Colour c) { return c.getAlpha() > 0; });
    // The canvas must leave a border around the area, else there would be no outside pixel to
    // test.
    EXPECT_GT (outside, 0);
    EXPECT_EQ (paintedOutside, 0);
    // Something is painted inside, so an empty picture cannot pass.
    EXPECT_GT (uitest::countPixels (image, inside, [] (juce::Colour c) { return c.getAlpha() > 0; }), 0);
}

TEST (UiKitLookAndFeel, KnobAreaOfTwelvePixelsOrLessDrawsNothing)
{
    struct Case { int w, h; };
    // A side of 12 or less leaves no square once 6 px come off each side; 0 × 0 covers the empty
    // area.
    static const Case cases[] { { 12, 12 }, { 12, 100 }, { 100, 12 }, { 5, 40 }, { 0, 0 } };

    for (const auto& c : cases)
    {
        const auto image = drawKnob ({ 4, 4, c.w, c.h, 120, 120 }, 0.5f, ranges[0]);
        EXPECT_EQ (uitest::countPixels (image, image.getBounds(), [] (juce::Colour px) { return px.getAlpha() > 0; }), 0)
            << c.w << "x" << c.h;
    }

    // Just above the limit something shows, so the cases above are not empty by accident.
    const auto image = drawKnob ({ 4, 4, 20, 20, 120, 120 }, 0.5f, ranges[0]);
    // 20 × 20 leaves an 8 × 8 square of radius 4, and that must show.
    EXPECT_GT (uitest::countPixels (image, image.getBounds(), [] (juce::Colour px) { return px.getAlpha() > 0; }), 0);
}

TEST (UiKitLookAndFeel, SliderColoursAndStateDoNotChangeTheKnob)
{
    const KnobArea area { 0, 0, 120, 120, 120, 120 };
    // Reference at position 0.3 on the first range. Every variant passes the same position and
    // angles, so any difference could only come from the slider.
    const auto reference = drawKnob (area, 0.3f, ranges[0]);

    juce::Slider coloured;
    coloured.setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::red);
    coloured.setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colours::blue);
    coloured.setColour (juce::Slider::thumbColourId, juce::Colours::green);
    coloured.setColour (juce::Slider::backgroundColourId, juce::Colours::white);

    juce::Slider disabled;
    disabled.setEnabled (false);

    juce::Slider otherValue;
    otherValue.setRange (-5.0, 5.0);
    otherValue.setValue (4.0);
    // The slider's own range, value and rotary angles differ from those passed to
    // drawRotarySlider, and the passed ones must win.
    otherValue.setRotaryParameters (0.0f, 1.0f, false);

    // Each slider's picture must match the reference exactly, so drawing ignores the slider's
    // colours, enabled state and value.
    for (auto* slider : { &coloured, &disabled, &otherValue })
        EXPECT_TRUE (uitest::sameImages (drawKnob (area, 0.3f, ranges[0], *slider), reference));
}
