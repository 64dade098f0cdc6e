/*
 * Checks rir::ui::LabeledKnob, a caption label above a rotary slider bound to one parameter of an
 * OrganProcessor's apvts, from several sides. It covers the layout of the 86 x 90 cell, the
 * picture painted under RirLookAndFeel, and the caption's font and colour and how they follow a
 * theme change. It also covers the binding in both directions: value text, double-click default,
 * and an id the tree lacks. Each test builds its own processor and knob, and tests that set a
 * look-and-feel take it off again before the end. The last test reads the left edge column of
 * snapshots to tell the focus ring from the dashed waiting outline.
 */
#include "TestHelpers.h"
#include "UiKitTestHelpers.h"

#include "plugin/PluginProcessor.h"
#include "ui/LabeledKnob.h"
#include "ui/RirLookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
    using uitest::hex;
    using uitest::near;

    using uitest::textBoxOf;

    // Turns the parameter's normalised default into its real range, the unit the slider's
    // double-click return value is compared in. The id must exist in the tree, because the
    // returned pointer is used unchecked.
    float defaultOf (juce::AudioProcessorValueTreeState& apvts, const juce::String& id)
    {
        auto* parameter = apvts.getParameter (id);
        return parameter->convertFrom0to1 (parameter->getDefaultValue());
    }
}

// In an 86 x 90 cell the caption takes the top 16 px and the slider the remaining 74. The 72 x 16
// text box sits at the slider's bottom, (86 − 72) / 2 = 7 px from each side and 74 − 16 = 58 px
// down.
TEST (UiKitLabeledKnob, CaptionOnTopKnobAndTextBoxBelowIn86By90Cell)
{
    OrganProcessor processor;
    rir::ui::LabeledKnob knob (processor.apvts, "bar1", "16'");
    knob.setBounds (0, 0, 86, 90);

    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 86, 16));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 16, 86, 74));
    EXPECT_EQ (knob.slider.getSliderStyle(), juce::Slider::RotaryHorizontalVerticalDrag);
    EXPECT_TRUE (knob.label.isVisible());
    EXPECT_TRUE (knob.slider.isVisible());

    // textBoxOf returns the slider's value box or null, and ASSERT stops the test before a null
    // would be used.
    auto* textBox = textBoxOf (knob.slider);
    ASSERT_NE (textBox, nullptr);
    EXPECT_EQ (textBox->getBounds(), juce::Rectangle<int> (7, 58, 72, 16));
    EXPECT_TRUE (textBox->isEditable());
}

TEST (UiKitLabeledKnob, PaintedCellShowsCaptionKnobAndValue)
{
    const auto theme = rir::ui::obsidianTheme();
    rir::ui::RirLookAndFeel lookAndFeel;
    OrganProcessor processor;
    rir::ui::LabeledKnob knob (processor.apvts, "bar1", "16'");
    knob.setLookAndFeel (&lookAndFeel);
    knob.setBounds (0, 0, 86, 90);

    // Snapshot at scale 1, so image pixels map one to one onto the cell's coordinates. The
    // look-and-feel is taken off straight after, so the knob holds no pointer to it while the two
    // are destroyed.
    const auto image = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
    knob.setLookAndFeel (nullptr);

    // Matches only fully opaque pixels close to a colour, so anti-aliased glyph edges blended with
    // the background neither match nor break the counts below.
    auto solid = [] (juce::Colour target) { return [target] (juce::Colour c) { return c.getAlpha() == 255 && near (c, target); }; };

    // The knob fills the slider above its text box: an 86 x 58 area centred at (43, 45).
    EXPECT_PRED2 (near, image.getPixelAt (43, 45), theme.knob.brighter (0.1f)) << hex (image.getPixelAt (43, 45));
    // Caption strip (top 16 rows) against value strip (the text box, at 16 + 58 = 74 in cell
    // coordinates). Each colour must appear in its own strip and be absent from the other, which
    // catches the two colours being swapped.
    EXPECT_GT (uitest::countPixels (image, { 0, 0, 86, 16 }, solid (theme.textDim)), 0);
    EXPECT_EQ (uitest::countPixels (image, { 0, 0, 86, 16 }, solid (theme.text)), 0);
    EXPECT_GT (uitest::countPixels (image, { 7, 74, 72, 16 }, solid (theme.text)), 0);
    EXPECT_EQ (uitest::countPixels (image, { 7, 74, 72, 16 }, solid (theme.textDim)), 0);
}

TEST (UiKitLabeledKnob, CaptionUsesBoldMonoAndDimText)
{
    OrganProcessor processor;
    rir::ui::LabeledKnob knob (processor.apvts, "vibrato", "VIBRATO");

    EXPECT_EQ (knob.label.getText(), juce::String ("VIBRATO"));
    EXPECT_EQ (knob.label.getJustificationType(), juce::Justification (juce::Justification::centred));
    EXPECT_EQ (knob.label.getFont(), rir::ui::monoFont (12.0f, true));
    // The caption colour is checked as an exact ARGB value rather than read from the theme, so a
    // change to the default palette shows up here.
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId).getARGB(), 0xFFA6988Au);
}

TEST (UiKitLabeledKnob, CaptionFollowsTheThemeOnLookAndFeelChange)
{
    OrganProcessor processor;
    rir::ui::LabeledKnob knob (processor.apvts, "perc", "PERC");
    rir::ui::RirLookAndFeel lookAndFeel;
    knob.setLookAndFeel (&lookAndFeel);

    // A copy of the current theme with the medium size and dim text changed. setTheme alone must
    // not reach the caption, which keeps its 12 px font until the knob is told of the change.
    auto theme = lookAndFeel.getTheme();
    theme.sizeM = 14.0f;
    theme.textDim = juce::Colour (0xFF102030u);
    lookAndFeel.setTheme (theme);
    EXPECT_EQ (knob.label.getFont().getHeight(), 12.0f);   // the caption changes when it is told

    // sendLookAndFeelChange makes the knob reread the theme: the caption becomes bold mono at
    // sizeM, 14 px, in the new dim colour. This shows the caption's size and colour come from
    // sizeM and textDim.
    knob.sendLookAndFeelChange();
    EXPECT_EQ (knob.label.getFont(), rir::ui::monoFont (14.0f, true));
    EXPECT_EQ (knob.label.findColour (juce::Label::textColourId).getARGB(), 0xFF102030u);
    knob.setLookAndFeel (nullptr);
}

TEST (UiKitLabeledKnob, ValueTextComesFromTheParameter)
{
    struct Case { const char* id; const char* text; };
    // Expected texts are each parameter's starting value, formatted by the parameter itself. The
    // box's text and getTextFromValue must agree, so the slider formats through the parameter.
    static const Case cases[] { { "bar1", "90 %" }, { "perc", "30 %" }, { "volume", "-10.0 dB" } };

    // One processor serves all cases; each knob is built and destroyed inside the loop body.
    OrganProcessor processor;
    for (const auto& c : cases)
    {
        rir::ui::LabeledKnob knob (processor.apvts, c.id, c.id);
        knob.setBounds (0, 0, 86, 90);
        auto* textBox = textBoxOf (knob.slider);
        ASSERT_NE (textBox, nullptr);
        EXPECT_EQ (textBox->getText(), juce::String (c.text)) << c.id;
        EXPECT_EQ (knob.slider.getTextFromValue (knob.slider.getValue()), juce::String (c.text)) << c.id;
    }
}

TEST (UiKitLabeledKnob, SliderAndParameterMoveTogether)
{
    OrganProcessor processor;
    rir::ui::LabeledKnob knob (processor.apvts, "volume", "VOLUME");
    knob.setBounds (0, 0, 86, 90);

    // Text typed into the box goes back through the parameter.
    textBoxOf (knob.slider)->setText ("-20.0 dB", juce::sendNotificationSync);
    // sendNotificationSync makes the typed edit reach the parameter before this read, with no
    // message loop running.
    EXPECT_NEAR (test::parameterValues (processor.apvts)["volume"], -20.0f, 1.0e-4f);

    // The other direction: a change made on the parameter moves the slider and rewrites its text
    // in the parameter's format, one decimal and the dB unit.
    test::setParameter (processor.apvts, "volume", 3.0f);
    EXPECT_NEAR (knob.slider.getValue(), 3.0, 1.0e-4);
    EXPECT_EQ (textBoxOf (knob.slider)->getText(), juce::String ("3.0 dB"));
}

TEST (UiKitLabeledKnob, DoubleClickReturnsToTheDefault)
{
    OrganProcessor processor;
    for (const char* id : { "bar1", "bar2", "drive", "volume" })
    {
        rir::ui::LabeledKnob knob (processor.apvts, id, id);
        // The parameter is moved after the knob is built, so the double-click value must be the
        // parameter's default and not merely where the slider stood at construction.
        test::setParameter (processor.apvts, id, 0.5f);

        EXPECT_TRUE (knob.slider.isDoubleClickReturnEnabled()) << id;
        EXPECT_NEAR (knob.slider.getDoubleClickReturnValue(), defaultOf (processor.apvts, id), 1.0e-4) << id;
    }
}

TEST (UiKitLabeledKnob, UnknownParameterBuildsAnUnboundKnob)
{
    OrganProcessor processor;
    // Snapshot of every parameter value, compared whole at the end: an unbound knob pushed to its
    // maximum must change none of them.
    const auto before = test::parameterValues (processor.apvts);

    // An id the tree lacks still yields a visible knob with its caption but no binding. The slider
    // moves freely and has no double-click return.
    rir::ui::LabeledKnob knob (processor.apvts, "nosuchparam", "GHOST");
    knob.setBounds (0, 0, 86, 90);
    knob.slider.setValue (knob.slider.getMaximum(), juce::sendNotificationSync);

    EXPECT_TRUE (knob.slider.isVisible());
    EXPECT_EQ (knob.label.getText(), juce::String ("GHOST"));
    EXPECT_FALSE (knob.slider.isDoubleClickReturnEnabled());
    EXPECT_EQ (test::parameterValues (processor.apvts), before);
}

TEST (UiKitLabeledKnob, ShortKnobIsAllCaption)
{
    OrganProcessor processor;
    rir::ui::LabeledKnob knob (processor.apvts, "rotary", "ROTARY");
    // With only 10 px of height the caption keeps all of it, and the slider is left at y = 10 with
    // zero height. The caption's 16 px is therefore a cap, not a fixed share.
    knob.setBounds (0, 0, 86, 10);

    EXPECT_EQ (knob.label.getBounds(), juce::Rectangle<int> (0, 0, 86, 10));
    EXPECT_EQ (knob.slider.getBounds(), juce::Rectangle<int> (0, 10, 86, 0));
}

TEST (UiKitLabeledKnob, PaintsFromItsLookAndFeelsThemeWhichStartsAsObsidian)
{
    // The knob paints with the theme its look-and-feel holds: a change shows on the next paint,
    // and a look-and-feel starts with the obsidian palette.
    rir::ui::RirLookAndFeel lookAndFeel;
    OrganProcessor processor;
    rir::ui::LabeledKnob knob (processor.apvts, "bar1", "16'");
    knob.setLookAndFeel (&lookAndFeel);
    knob.setBounds (0, 0, 86, 90);
    // Each call repaints the whole cell through the current look-and-feel at scale 1.
    auto paint = [&knob] { return knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f); };

    const auto atStart = paint();
    // Only the knob colour differs from obsidian, so a change in the face pixel can come from
    // nothing else.
    auto red = rir::ui::obsidianTheme();
    red.knob = juce::Colour (0xFFB03020);
    lookAndFeel.setTheme (red);
    const auto changed = paint();
    lookAndFeel.setTheme (rir::ui::obsidianTheme());
    const auto obsidian = paint();
    knob.setLookAndFeel (nullptr);

    // (43, 45) is the knob's centre. The face is drawn from the knob colour, so the red knob must
    // give a face whose red channel is more than twice its blue.
    const auto face = changed.getPixelAt (43, 45);
    EXPECT_GT (face.getRed(), 2 * face.getBlue()) << hex (face);
    EXPECT_FALSE (near (atStart.getPixelAt (43, 45), face));

    // The knob's face is lit: lighter than the knob colour it is drawn from.
    EXPECT_GT (uitest::luminance (obsidian.getPixelAt (43, 45)), uitest::luminance (rir::ui::obsidianTheme().knob));

    // Painting obsidian again must match the first picture in all 86 × 90 = 7740 pixels. This
    // proves the look-and-feel starts with obsidian and that a passing theme leaves no trace.
    // ASSERT stops at the first difference instead of reporting thousands.
    for (int y = 0; y < 90; ++y)
        for (int x = 0; x < 86; ++x)
            ASSERT_EQ (atStart.getPixelAt (x, y), obsidian.getPixelAt (x, y)) << x << ", " << y;
}

TEST (UiKitLabeledKnob, WaitingOutlineIsDashedTealAndTellsItselfApartFromTheFocusRing)
{
    // Both frames run along the cell's edge, and a knob can show both at once (learning starts
    // from the keyboard): each must be seen for itself, so they differ in colour and stroke.
    rir::ui::RirLookAndFeel lookAndFeel;
    OrganProcessor processor;
    const auto theme = rir::ui::obsidianTheme();

    // Tallies for one snapshot: rows of column x = 1 that match the accent, the teal, or neither.
    struct Frame
    {
        int accent = 0, teal = 0;  // pixels of each colour along the left edge
        int gapRows = 0;           // rows of the edge column with neither: a dashed line has them
        juce::Image image;
    };
    // Builds a fresh knob per picture, so no focus or mark carries over between cases. focusGained
    // is called directly, as a tab key would, because no window holds the knob.
    auto paint = [&] (bool focused, bool waiting)
    {
        rir::ui::LabeledKnob knob (processor.apvts, "bar1", "16'");
        knob.setLookAndFeel (&lookAndFeel);
        knob.setBounds (0, 0, 86, 90);
        if (focused)
            knob.slider.focusGained (juce::Component::focusChangedByTabKey);
        // The second argument of setMark turns the waiting state on or off.
        knob.setMark ({}, waiting);

        Frame frame;
        frame.image = knob.createComponentSnapshot (knob.getLocalBounds(), true, 1.0f);
        knob.setLookAndFeel (nullptr);
        // Below the caption and above the bottom corner, the left edge holds only the frames.
        for (int y = 20; y < 80; ++y)
        {
            // Column x = 1, rows 20 to 79: 60 rows below the 16 px caption and clear of the cell's
            // bottom corners.
            const auto p = frame.image.getPixelAt (1, y);
            // A pixel counts when mostly opaque and within 24 of the colour once its alpha is
            // forced to 255, so edge blending does not hide a stroke.
            const bool isAccent = p.getAlpha() > 200 && uitest::nearWithin (p.withAlpha ((juce::uint8) 255), theme.accent, 24);
            const bool isTeal = p.getAlpha() > 200 && uitest::nearWithin (p.withAlpha ((juce::uint8) 255), theme.tealBright, 24);
            frame.accent += isAccent ? 1 : 0;
            frame.teal += isTeal ? 1 : 0;
            // A row matching neither colour is a gap: a solid ring leaves none, a dashed outline
            // leaves some.
            frame.gapRows += (isAccent || isTeal) ? 0 : 1;
        }
        return frame;
    };

    struct Case { bool focused, waiting; bool accentShown, tealShown, dashed; };
    // Accent shows with focus, teal with waiting, and gaps appear only when the teal outline shows
    // alone.
    const Case cases[] = {
        { false, false, false, false, false }, // the control: a plain knob has no frame at all
        { true,  false, true,  false, false },
        { false, true,  false, true,  true  },
        { true,  true,  true,  true,  false }, // the ring fills the dashes' gaps
    };
    for (const auto& c : cases)
    {
        const auto frame = paint (c.focused, c.waiting);
        SCOPED_TRACE (juce::String ("focused ") + (c.focused ? "yes" : "no") + ", waiting " + (c.waiting ? "yes" : "no"));
        EXPECT_EQ (frame.accent > 0, c.accentShown) << frame.accent;
        EXPECT_EQ (frame.teal > 0, c.tealShown) << frame.teal;
        // Gaps are judged only when a frame is expected, since with no frame every one of the 60
        // rows is a gap.
        if (c.accentShown || c.tealShown)
            EXPECT_EQ (frame.gapRows > 0, c.dashed) << frame.gapRows;
    }

    // And the two pictures differ along the frame itself, not somewhere else in the cell.
    const auto focused = paint (true, false).image;
    const auto waiting = paint (false, true).image;
    // More than half of the 60 edge rows must differ between the focus ring and the waiting
    // outline.
    int differing = 0;
    for (int y = 20; y < 80; ++y)
        differing += focused.getPixelAt (1, y) != waiting.getPixelAt (1, y) ? 1 : 0;
    EXPECT_GT (differing, 30);
}
