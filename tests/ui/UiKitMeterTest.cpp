/*
 * Tests rir::ui::MeterComponent, which on each timer tick reads one float from an array of atomics
 * (MeterLevels::values) and eases a display level toward it. The helpers drive it without a
 * message loop: showAfter stores one value and calls timerCallback per tick, and paintMeter calls
 * paint into a blank image. The tests cover the mapping from level to bar height, the instant rise
 * and geometric fall, and the bar colour by index and level. They also cover the painted well and
 * caption, sizes too small for a bar, indices outside the three levels or no array, and that a
 * meter at rest asks for no repaint.
 */
#include "UiKitTestHelpers.h"

#include "plugin/PluginProcessor.h"
#include "ui/MeterComponent.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace
{
    using uitest::hex;
    using uitest::near;

    // Decibels to linear gain with a −1000 dB floor, so every level used here, down to −60 dB,
    // stays a real non-zero gain.
    float gainOf (float decibels) { return juce::Decibels::decibelsToGain (decibels, -1000.0f); }

    // Feeds one published value per tick and returns what the meter shows afterwards.
    float showAfter (MeterLevels& levels, rir::ui::MeterComponent& meter, int index, const std::vector<float>& perTick)
    {
        for (const float v : perTick)
        {
            // The store goes to the slot given by index, so it must match the index the meter was
            // built with.
            levels.values[(size_t) index].store (v);
            meter.timerCallback();
        }
        // Read only after the last tick, so a list of values shows where the ballistics end up.
        return meter.getDisplayLevel();
    }

    juce::Image paintMeter (rir::ui::MeterComponent& meter, int width, int height)
    {
        meter.setBounds (0, 0, width, height);
        auto image = uitest::blankImage (width, height);
        juce::Graphics g (image);
        meter.paint (g);
        return image;
    }
}

TEST (UiKitMeter, StartsEmpty)
{
    MeterLevels levels;
    levels.peak().store (1.0f);
    // Even with the peak already at full, the display stays 0 until the first tick reads it. The
    // timer runs every 33 ms, about 30 ticks a second.
    rir::ui::MeterComponent meter (levels.values.data(), MeterLevels::peakIndex, "OUT");
    EXPECT_EQ (meter.getDisplayLevel(), 0.0f);
    EXPECT_TRUE (meter.isTimerRunning());
    EXPECT_EQ (meter.getTimerInterval(), 33);
}

TEST (UiKitMeter, Ballistics)
{
    struct Case { const char* what; int index; std::vector<float> perTick; float expected; };
    // Indices 0 and 1 map −60…0 dB linearly to 0…1: −30 dB gives (−30 + 60) / 60 = 0.5, and −54 dB
    // gives 0.1. Index 2 maps 0…18 linearly. A rise shows at once, while a fall covers a fifth of
    // the gap per tick: 1 → 0.8 → 0.64 → 0.512 toward silence, or 1 − 0.2 × (1 − 0.5) = 0.9 toward
    // −30 dB.
    const std::vector<Case> cases {
        { "0 dB rises at once",                   1, { 1.0f },                       1.0f },
        { "over full scale is clamped",           1, { 4.0f },                       1.0f },
        { "-30 dB is half the height",            1, { gainOf (-30.0f) },            0.5f },
        { "every 6 dB is a tenth",                0, { gainOf (-54.0f) },            0.1f },
        { "-6 dB on index 0",                     0, { gainOf (-6.0f) },             0.9f },
        { "-60 dB is the floor",                  1, { 0.001f },                     0.0f },
        { "below the floor is empty",             1, { 0.0001f },                    0.0f },
        { "negative values are empty",            0, { -0.5f },                      0.0f },
        { "silence after full: one tick",         1, { 1.0f, 0.0f },                 0.8f },
        { "silence after full: two ticks",        1, { 1.0f, 0.0f, 0.0f },           0.64f },
        { "silence after full: three ticks",      1, { 1.0f, 0.0f, 0.0f, 0.0f },     0.512f },
        { "falls a fifth of the gap",             1, { 1.0f, gainOf (-30.0f) },      0.9f },
        { "rises at once while falling",          1, { 1.0f, 0.0f, gainOf (-6.0f) }, 0.9f },
        { "index 2 is linear up to 18",           2, { 9.0f },                       0.5f },
        { "index 2 full at 18",                   2, { 18.0f },                      1.0f },
        { "index 2 clamped above 18",             2, { 40.0f },                      1.0f },
        { "index 2 clamped below 0",              2, { -3.0f },                      0.0f },
        { "index 2 falls like the others",        2, { 18.0f, 0.0f },                0.8f },
    };

    // A fresh meter and levels per case, so no case starts from another's display.
    for (const auto& c : cases)
    {
        MeterLevels levels;
        rir::ui::MeterComponent meter (levels.values.data(), c.index, "M");
        EXPECT_NEAR (showAfter (levels, meter, c.index, c.perTick), c.expected, 1.0e-5f) << c.what;
    }
}

TEST (UiKitMeter, FallShrinksTheDropGeometricallyAndNeverJumps)
{
    MeterLevels levels;
    rir::ui::MeterComponent meter (levels.values.data(), 1, "OUT");
    showAfter (levels, meter, 1, { 1.0f });

    float previous = meter.getDisplayLevel();
    // After k silent ticks the display is 0.8^k: it shrinks by the same ratio each tick and stays
    // above zero, with 0.8^11 ≈ 0.086.
    for (int k = 1; k <= 11; ++k)
    {
        const float now = showAfter (levels, meter, 1, { 0.0f });
        EXPECT_NEAR (now, std::pow (0.8f, (float) k), 1.0e-5f) << k;
        EXPECT_LT (now, previous);
        EXPECT_GT (now, 0.0f);
        previous = now;
    }
    EXPECT_LT (previous, 0.1f);   // below a tenth after eleven ticks
}

TEST (UiKitMeter, ReadsOnlyItsOwnValue)
{
    MeterLevels levels;
    rir::ui::MeterComponent meter (levels.values.data(), 1, "OUT");
    // Neighbouring slots hold loud values that the index 1 meter must not pick up.
    levels.values[0].store (1.0f);
    levels.values[2].store (18.0f);
    meter.timerCallback();
    EXPECT_EQ (meter.getDisplayLevel(), 0.0f);
}

TEST (UiKitMeter, PaintsWellFillAndCaptionAt52By44)
{
    const auto theme = rir::ui::obsidianTheme();
    MeterLevels levels;
    rir::ui::MeterComponent meter (levels.values.data(), 1, "OUT");
    showAfter (levels, meter, 1, { gainOf (-30.0f) });
    // (−30 + 60) / 60 = 0.5, half the bar, which the pixel rows below rely on.
    ASSERT_NEAR (meter.getDisplayLevel(), 0.5f, 1.0e-5f);

    const auto image = paintMeter (meter, 52, 44);
    auto at = [&image] (int x, int y) { return image.getPixelAt (x, y); };

    // Well (2, 2, 48, 25) with the bar from y = 27 up to y = 14.5.
    for (const int y : { 4, 8, 12, 13 })
        EXPECT_PRED2 (near, at (26, y), theme.track) << "y " << y << " " << hex (at (26, y));
    // Half of the well's 25 px is 12.5, so the fill's top is 27 − 12.5 = 14.5. Row 13 is still
    // track and row 15 accent, across the width from x = 5 to 46.
    for (const int y : { 15, 20, 25 })
        for (const int x : { 5, 26, 46 })
            EXPECT_PRED2 (near, at (x, y), theme.accent) << x << "," << y << " " << hex (at (x, y));

    // Nothing outside the well above the caption strip.
    for (const int y : { 0, 1, 27, 28 })
        EXPECT_EQ (at (26, y).getAlpha(), 0) << "y " << y;
    // A 2 px margin around the well stays unpainted, here checked on row 14, level with the bar's
    // top.
    for (const int x : { 0, 1, 50, 51 })
        EXPECT_EQ (at (x, 14).getAlpha(), 0) << "x " << x;

    // Caption glyphs only in the strip (0, 29, 52, 15), in the muted text colour.
    auto painted = [] (juce::Colour c) { return c.getAlpha() > 0; };
    // Rows 27 and 28, between the well and the caption strip, hold nothing, while the caption
    // paints more than ten pixels.
    EXPECT_GT (uitest::countPixels (image, { 0, 29, 52, 15 }, painted), 10);
    EXPECT_EQ (uitest::countPixels (image, { 0, 27, 52, 2 }, painted), 0);
    auto solidMuted = [&theme] (juce::Colour c) { return c.getAlpha() == 255 && near (c, theme.textMuted); };
    // Every fully opaque pixel in the strip must be muted text; anti-aliased edges, not fully
    // opaque, are not judged.
    auto solidOther = [&theme] (juce::Colour c) { return c.getAlpha() == 255 && ! near (c, theme.textMuted); };
    EXPECT_GT (uitest::countPixels (image, { 0, 29, 52, 15 }, solidMuted), 0);
    EXPECT_EQ (uitest::countPixels (image, { 0, 29, 52, 15 }, solidOther), 0);
}

TEST (UiKitMeter, FillColourFollowsIndexAndLevel)
{
    const auto theme = rir::ui::obsidianTheme();
    struct Case { const char* what; int index; std::vector<float> perTick; juce::Colour expected; };
    // Red starts at 0.92 of the height, (−4.8 + 60) / 60; below it index 0 is teal and index 1
    // accent, and index 2 is accentDim at any height. Colour follows the shown level, not the
    // input: falling from 1 toward −6 dB shows 1 − 0.2 × 0.1 = 0.98, still red, but one silent
    // tick after full shows 0.8, accent.
    const std::vector<Case> cases {
        { "index 0 below -4.8 dB",       0, { gainOf (-6.0f) },               theme.teal },
        { "index 1 below -4.8 dB",       1, { gainOf (-6.0f) },               theme.accent },
        { "index 0 at full scale",       0, { 1.0f },                         theme.red },
        { "index 1 above -4.8 dB",       1, { gainOf (-4.0f) },               theme.red },
        { "red while falling above 0.92",1, { 1.0f, gainOf (-6.0f) },         theme.red },
        { "back from red below 0.92",    1, { 1.0f, 0.0f },                   theme.accent },
        { "index 2 at full height",      2, { 18.0f },                        theme.accentDim },
        { "index 2 half way",            2, { 9.0f },                         theme.accentDim },
    };

    for (const auto& c : cases)
    {
        MeterLevels levels;
        rir::ui::MeterComponent meter (levels.values.data(), c.index, "M");
        showAfter (levels, meter, c.index, c.perTick);
        const auto image = paintMeter (meter, 52, 44);
        // (26, 24) is near the well's bottom, covered by any bar of at least (27 − 24) / 25 = 0.12
        // of the height.
        EXPECT_PRED2 (near, image.getPixelAt (26, 24), c.expected) << c.what << " " << hex (image.getPixelAt (26, 24));
    }
}

TEST (UiKitMeter, FullAndEmptyBars)
{
    const auto theme = rir::ui::obsidianTheme();
    MeterLevels levels;
    rir::ui::MeterComponent meter (levels.values.data(), 1, "OUT");

    // A meter that has never ticked shows only the track.
    const auto empty = paintMeter (meter, 52, 44);
    EXPECT_PRED2 (near, empty.getPixelAt (26, 24), theme.track);

    showAfter (levels, meter, 1, { 1.0f });
    const auto full = paintMeter (meter, 52, 44);
    // A full bar reaches the well's top at y = 2, so rows 3, 14 and 25 are all red.
    for (const int y : { 3, 14, 25 })
        EXPECT_PRED2 (near, full.getPixelAt (26, y), theme.red) << y;
}

TEST (UiKitMeter, SmallMetersShowNoBar)
{
    struct Case { int w, h; };
    // At 52 × 44 the well keeps 2 px margins and 17 px below it, so heights up to 19 or a width of
    // 4 leave it no size. With an empty caption, nothing at all may be painted.
    static const Case cases[] { { 52, 15 }, { 52, 10 }, { 52, 19 }, { 4, 44 } };

    for (const auto& c : cases)
    {
        MeterLevels levels;
        rir::ui::MeterComponent meter (levels.values.data(), 2, "");
        showAfter (levels, meter, 2, { 18.0f });
        const auto image = paintMeter (meter, c.w, c.h);
        EXPECT_EQ (uitest::countPixels (image, image.getBounds(), [] (juce::Colour px) { return px.getAlpha() > 0; }), 0)
            << c.w << "x" << c.h;
    }
}

TEST (UiKitMeter, AnIndexOutsideTheThreeLevelsOrNoLevelsShowsAnEmptyBar)
{
    // Loud values on both sides of the three levels: a meter that read past its index would show them.
    std::atomic<float> values[5] { { 1.0f }, { 0.0f }, { 0.0f }, { 0.0f }, { 1.0f } };
    // The meter sees the middle three slots as indices 0 to 2, so −1 and 3 would land on the loud
    // slots.
    const std::atomic<float>* threeLevels = values + 1;

    // paintMeter runs for each index too, so painting with such an index is exercised as well as
    // ticking.
    for (const int index : { -1, 3, 1000, -1000 })
    {
        rir::ui::MeterComponent meter (threeLevels, index, "M");
        for (int tick = 0; tick < 3; ++tick)
            meter.timerCallback();
        EXPECT_EQ (meter.getDisplayLevel(), 0.0f) << index;
        paintMeter (meter, 52, 44);
    }

    // No level array at all: ticks and painting must still leave an empty bar.
    rir::ui::MeterComponent unfed (nullptr, 1, "M");
    unfed.timerCallback();
    EXPECT_EQ (unfed.getDisplayLevel(), 0.0f);
    paintMeter (unfed, 52, 44);
}

// A meter whose bar has come to rest asks for no repaint: an open editor with nothing sounding
// draws nothing. The first ticks of a fall do ask (the control).
TEST (UiKitMeter, AtRestItAsksForNoRepaint)
{
    // Installed as the meter's cached image, it counts every repaint request the meter makes and
    // draws nothing.
    struct RepaintCounter : juce::CachedComponentImage
    {
        int& asked;
        explicit RepaintCounter (int& count) : asked (count) {}
        void paint (juce::Graphics&) override {}
        bool invalidateAll() override { ++asked; return false; }
        bool invalidate (const juce::Rectangle<int>&) override { ++asked; return false; }
        void releaseResources() override {}
    };

    MeterLevels levels;
    rir::ui::MeterComponent meter (levels.values.data(), MeterLevels::peakIndex, "OUT");
    meter.setBounds (0, 0, 52, 44);
    // JUCE drops repaint requests on a hidden component, so the meter is made visible for them to
    // reach the counter.
    meter.setVisible (true);
    int asked = 0;
    // setCachedComponentImage hands the counter to the component, which deletes it.
    meter.setCachedComponentImage (new RepaintCounter (asked));

    showAfter (levels, meter, MeterLevels::peakIndex, { 1.0f });
    // One rising tick and five falling ones must make at least six requests.
    showAfter (levels, meter, MeterLevels::peakIndex, std::vector<float> (5, 0.0f));
    EXPECT_GE (asked, 6) << "a rising and falling bar repaints on every tick";

    // After 66 silent ticks the display must have settled at exactly 0 rather than 0.8^66. From
    // then on, 30 more ticks must add no request.
    showAfter (levels, meter, MeterLevels::peakIndex, std::vector<float> (60, 0.0f));
    EXPECT_EQ (meter.getDisplayLevel(), 0.0f);
    const int atRest = asked;
    showAfter (levels, meter, MeterLevels::peakIndex, std::vector<float> (30, 0.0f));
    EXPECT_EQ (asked, atRest);
}
