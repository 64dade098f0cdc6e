/*
 * Renders a row of six captioned knobs and the output meter, bound to a real processor's
 * parameters, into a PNG at twice the scale, then checks the image. The test sets one parameter
 * and a peak level, builds the panel, and ticks the meter once by hand. It then snapshots the
 * panel and writes the file. Finally it checks that a corner pixel matches the theme's background
 * and that no pixel is translucent.
 */
#include "TestHelpers.h"
#include "UiKitTestHelpers.h"

#include "plugin/PluginProcessor.h"
#include "ui/LabeledKnob.h"
#include "ui/MeterComponent.h"
#include "ui/RirLookAndFeel.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
    // A strip of the instrument's panel: a row of captioned knobs and the output meter.
    class KnobRowPanel : public juce::Component
    {
    public:
        explicit KnobRowPanel (OrganProcessor& processor)
            : meter (processor.meterLevels.values.data(), MeterLevels::peakIndex, "OUT")
        {
            struct Cell { const char* id; const char* caption; };
            static const Cell cells[] { { "bar1", "16'" }, { "bar3", "8'" }, { "bar4", "4'" },
                                        { "perc", "PERC" }, { "drive", "DRIVE" }, { "volume", "VOLUME" } };

            for (const auto& cell : cells)
                addAndMakeVisible (knobs.add (new rir::ui::LabeledKnob (processor.apvts, cell.id, cell.caption)));
            addAndMakeVisible (meter);

            setLookAndFeel (&lookAndFeel);
            // The width follows the layout in resized(): 8 margin + 6 × 86 knob cells + 12 gap +
            // 52 meter + 12 margin = 600 px. The height is one 90 px cell with 8 px above and
            // below.
            setSize (8 + knobs.size() * 86 + 12 + 52 + 12, 106);
        }

        // Clears the look-and-feel in the destructor body, which runs before the lookAndFeel
        // member is destroyed.
        ~KnobRowPanel() override { setLookAndFeel (nullptr); }

        void paint (juce::Graphics& g) override { g.fillAll (rir::ui::themeOf (*this).background); }

        void resized() override
        {
            for (int i = 0; i < knobs.size(); ++i)
                knobs[i]->setBounds (8 + i * 86, 8, 86, 90);
            // The meter sits centred on the knob cells: 8 + (90 − 44) / 2 = 31.
            meter.setBounds (8 + knobs.size() * 86 + 12, 31, 52, 44);
        }

        // Declared first, so it is built before the knobs and meter and destroyed after them.
        rir::ui::RirLookAndFeel lookAndFeel;
        juce::OwnedArray<rir::ui::LabeledKnob> knobs;
        rir::ui::MeterComponent meter;
    };
}

TEST (UiKitPanelSnapshot, WritesKnobRowAndMeterPng)
{
    OrganProcessor processor;
    test::setParameter (processor.apvts, "drive", 0.6f);
    processor.meterLevels.peak().store (0.3f);

    KnobRowPanel panel (processor);
    // Calling the timer callback directly lets the meter take the stored 0.3 peak without waiting
    // for its timer to fire.
    panel.meter.timerCallback();

    // At scale 2 the image is 1200 × 212 pixels, so the corner pixel at (2, 2) lies inside the 8
    // px margin.
    const auto image = panel.createComponentSnapshot (panel.getLocalBounds(), true, 2.0f);
    const auto file = juce::File (RUV_TEST_OUTPUT_DIR).getChildFile ("ui_kit_panel.png");
    // FileOutputStream appends to an existing file, so a leftover PNG from an earlier run is
    // removed first.
    file.deleteFile();
    {
        // The stream lives in its own block so that it is flushed and closed before the file's
        // size is read.
        juce::FileOutputStream stream (file);
        ASSERT_TRUE (stream.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, stream));
    }
    EXPECT_GT (file.getSize(), 0);

    // The whole panel is opaque, dark background with the kit's pieces on it.
    const auto theme = rir::ui::obsidianTheme();
    EXPECT_PRED2 (uitest::near, image.getPixelAt (2, 2), theme.background);
    // A count of zero pixels with alpha below 255 over the whole image means every pixel is
    // opaque.
    EXPECT_EQ (uitest::countPixels (image, image.getBounds(), [] (juce::Colour c) { return c.getAlpha() < 255; }), 0);
}
