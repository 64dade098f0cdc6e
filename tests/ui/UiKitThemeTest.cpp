#include "UiKitTestHelpers.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <cstring>
#include <vector>

namespace
{
    using rir::ui::Theme;
    using uitest::contrastRatio;
    using uitest::luminance;
}

// What the palette is for, rather than its numbers (the editor's pixel tests pin those): the
// greys step up from the window to the outlines, the ambers are one hue, and every text colour
// reads on every surface it is drawn on.
TEST (UiKitTheme, GreysRiseInBrightnessFromTheWindowToTheOutlines)
{
    const auto theme = rir::ui::obsidianTheme();
    const juce::Colour greys[] { theme.background, theme.panel, theme.knob, theme.track, theme.outline };

    for (size_t i = 0; i < std::size (greys); ++i)
    {
        SCOPED_TRACE (i);
        EXPECT_TRUE (greys[i].isOpaque());
        EXPECT_LT (greys[i].getSaturation(), 0.2f); // neutral, at most a cool tint
        if (i > 0)
        {
            EXPECT_GT (luminance (greys[i]), luminance (greys[i - 1]));
        }
    }
}

TEST (UiKitTheme, AmbersAreOneHueAtThreeBrightnesses)
{
    const auto theme = rir::ui::obsidianTheme();

    EXPECT_LT (luminance (theme.accentDim), luminance (theme.accent));
    EXPECT_LT (luminance (theme.accent), luminance (theme.accentBright));
    for (const auto& shade : { theme.accentDim, theme.accentBright })
        EXPECT_NEAR (shade.getHue(), theme.accent.getHue(), 5.0f / 360.0f); // within 5 degrees
}

TEST (UiKitTheme, TextsAndMarksReadOnEverySurfaceTheyAreDrawnOn)
{
    // Contrast ratios as the web's accessibility guidelines define them: 7 for body text, 4.5
    // for small captions, 3 for large or incidental text and for marks that carry meaning.
    const auto theme = rir::ui::obsidianTheme();
    struct Case { const char* what; juce::Colour foreground, surface; double atLeast; };
    const Case cases[] {
        { "title and values on the window", theme.text,      theme.background, 7.0 },
        { "values on a panel",              theme.text,      theme.panel,      7.0 },
        { "captions on the window",         theme.textDim,   theme.background, 4.5 },
        { "captions on a panel",            theme.textDim,   theme.panel,      4.5 },
        { "subtitle and meter caption",     theme.textMuted, theme.background, 3.0 },
        { "value arcs on the knob track",   theme.accent,    theme.track,      3.0 },
        { "meter fill in its well",         theme.teal,      theme.track,      3.0 },
        { "meter overload in its well",     theme.red,       theme.track,      3.0 },
        { "text on a button that is on",    theme.background, theme.accent,    7.0 },
        // The keyboard focus outline: accent on the window and on the brightest of its glow
        // (10 % teal), and its inner line of the window's colour against a white key.
        { "focus outline on the window",    theme.accent,    theme.background, 3.0 },
        { "focus outline on the glow",      theme.accent,    theme.background.overlaidWith (theme.teal.withAlpha (0.1f)), 3.0 },
        { "focus outline on a panel",       theme.accent,    theme.panel,      3.0 },
        { "focus inner line on a white key", theme.background, juce::Colours::white, 3.0 },
    };

    for (const auto& c : cases)
        EXPECT_GE (contrastRatio (c.foreground, c.surface), c.atLeast) << c.what;
}

TEST (UiKitTheme, TextSizesStepDownFromTitleToSmallest)
{
    const auto theme = rir::ui::obsidianTheme();
    const float sizes[] { theme.sizeXL, theme.sizeL, theme.sizeM, theme.sizeS, theme.sizeXS };

    for (size_t i = 1; i < std::size (sizes); ++i)
        EXPECT_LT (sizes[i], sizes[i - 1]) << i;
    EXPECT_GE (theme.sizeXS, 10.0f); // the smallest text stays legible
    EXPECT_GT (theme.knobArcRatio, 0.0f);
    EXPECT_LT (theme.knobArcRatio, 0.5f); // an arc thinner than the knob's radius
}

TEST (UiKitTheme, MonoFontIsBoldMonospacedWhateverTheFlag)
{
    for (const float height : { 10.0f, 11.0f, 12.0f })
    {
        const auto plain = rir::ui::monoFont (height, false);
        const auto bold = rir::ui::monoFont (height, true);

        EXPECT_EQ (plain, bold) << height;
        EXPECT_EQ (bold.getTypefaceName(), juce::Font::getDefaultMonospacedFontName());
        EXPECT_EQ (bold.getTypefaceStyle(), juce::String ("Bold"));
        EXPECT_TRUE (bold.isBold());
        EXPECT_FALSE (bold.isItalic());
        EXPECT_FLOAT_EQ (bold.getHeight(), height);
    }
}

TEST (UiKitTheme, SansFontUsesTheDefaultFaceAndTheFlag)
{
    struct Case { float height; bool bold; };
    static const Case cases[] { { 22.0f, true }, { 11.0f, false }, { 22.0f, false }, { 11.0f, true } };

    for (const auto& c : cases)
    {
        const auto font = rir::ui::sansFont (c.height, c.bold);

        EXPECT_EQ (font.getTypefaceName(), juce::Font::getDefaultSansSerifFontName()) << c.height;
        EXPECT_FLOAT_EQ (font.getHeight(), c.height);
        EXPECT_EQ (font.isBold(), c.bold) << c.height;
        EXPECT_EQ (font.getStyleFlags(), c.bold ? juce::Font::bold : juce::Font::plain) << c.height;
    }
}
