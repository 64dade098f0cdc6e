// The README's second picture: a knob's MIDI learn menu, a learnt knob's controller mark, a knob
// waiting to learn and the keyboard focus ring, painted from the editor itself so it stays true.
#include "ui/LabeledKnob.h"
#include "plugin/PluginProcessor.h"
#include "ui/PluginEditor.h"
#include "UiKitTestHelpers.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

namespace
{
    std::vector<rir::ui::LabeledKnob*> knobsOf (OrganEditor& editor)
    {
        std::vector<rir::ui::LabeledKnob*> knobs;
        for (auto* child : editor.getChildren())
            if (auto* knob = dynamic_cast<rir::ui::LabeledKnob*> (child))
                knobs.push_back (knob);
        return knobs;
    }

    // The menu as its window draws it: the default look-and-feel (the knob's menu opens with no
    // target), its border, then each item at its ideal height.
    juce::Image paintMenu (const juce::PopupMenu& menu, int highlightedId)
    {
        auto& lf = juce::LookAndFeel::getDefaultLookAndFeel();
        const juce::PopupMenu::Options options;
        const int border = lf.getPopupMenuBorderSizeWithOptions (options);

        struct Row { juce::PopupMenu::Item item; int height; };
        std::vector<Row> rows;
        int width = 0, height = 0;
        for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        {
            int w = 0, h = 0;
            lf.getIdealPopupMenuItemSizeWithOptions (it.getItem().text, it.getItem().isSeparator, -1, w, h, options);
            rows.push_back ({ it.getItem(), h });
            width = juce::jmax (width, w);
            height += h;
        }

        juce::Image image (juce::Image::ARGB, width + 2 * border, height + 2 * border, true);
        juce::Graphics g (image);
        lf.drawPopupMenuBackgroundWithOptions (g, image.getWidth(), image.getHeight(), options);
        int y = border;
        for (const auto& row : rows)
        {
            lf.drawPopupMenuItemWithOptions (g, { border, y, width, row.height }, row.item.itemID == highlightedId, row.item, options);
            y += row.height;
        }
        return image;
    }

    // The left edge of a knob's cell in the picture, where the frames run: how many of its
    // pixels have the colour.
    int edgePixels (const juce::Image& image, juce::Rectangle<int> cell, juce::Colour colour)
    {
        int count = 0;
        for (int y = cell.getY() + 20; y < cell.getBottom() - 10; ++y)
            count += uitest::nearWithin (image.getPixelAt (cell.getX() + 1, y).withAlpha ((juce::uint8) 255), colour, 24) ? 1 : 0;
        return count;
    }
}

TEST (KnobLearningPicture, ShowsTheMenuTheMarkTheWaitingKnobAndTheFocusRing)
{
    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    const auto knobs = knobsOf (editor);
    ASSERT_GE (knobs.size(), 4u);
    const auto theme = rir::ui::obsidianTheme();

    const auto untouched = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);

    // 16' has the keyboard focus, 5 1/3' answers controller 12, 8' waits for a controller.
    knobs[0]->slider.focusGained (juce::Component::focusChangedByTabKey);
    processor.editorConnection().midiLearn.setMapping (Params::bar2, MidiLearn::Mapping { 1, 12, false });
    editor.chooseMidiLearnItem (Params::bar3, KnobLearnMenu::learnItem);
    ASSERT_TRUE (knobs[2]->isMarkedWaiting());
    ASSERT_EQ (knobs[1]->getMark(), "CC12");

    const auto window = editor.createComponentSnapshot (editor.getLocalBounds(), true, 1.0f);
    const auto menu = editor.midiLearnMenu (Params::bar2);
    const auto menuImage = paintMenu (menu, KnobLearnMenu::invertItem);

    // The first four knobs with a margin (none below: the next row's captions start there), and
    // the learnt knob's menu beside them.
    const auto knobRow = knobs[0]->getBounds().getUnion (knobs[3]->getBounds());
    const auto row = knobRow.expanded (10, 0).withTop (knobRow.getY() - 8);
    const int gap = 16;
    juce::Image picture (juce::Image::RGB, row.getWidth() + gap + menuImage.getWidth() + 10,
                         juce::jmax (row.getHeight(), menuImage.getHeight() + 20), true);
    {
        juce::Graphics g (picture);
        g.fillAll (theme.background);
        g.drawImageAt (window.getClippedImage (row), 0, 0);
        g.drawImageAt (menuImage, row.getWidth() + gap, 10);
    }

    juce::File output (juce::String (RUV_TEST_OUTPUT_DIR) + "/knob_learning.png");
    output.deleteFile();
    juce::FileOutputStream stream (output);
    ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (picture, stream));

    // What the picture is meant to show is there: the amber ring only on the focused knob, the
    // teal outline only on the waiting one, the mark in amber in the learnt knob's corner.
    auto cell = [&] (size_t i) { return knobs[i]->getBounds() - row.getPosition(); };
    EXPECT_GT (edgePixels (picture, cell (0), theme.accent), 20);
    EXPECT_EQ (edgePixels (picture, cell (0), theme.tealBright), 0);
    EXPECT_GT (edgePixels (picture, cell (2), theme.tealBright), 10);
    EXPECT_EQ (edgePixels (picture, cell (2), theme.accent), 0);
    for (size_t plain : { 1u, 3u })
    {
        EXPECT_EQ (edgePixels (picture, cell (plain), theme.accent), 0) << plain;
        EXPECT_EQ (edgePixels (picture, cell (plain), theme.tealBright), 0) << plain;
    }

    auto contains = [] (const juce::Image& image, juce::Rectangle<int> area, juce::Colour colour)
    {
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (uitest::nearWithin (image.getPixelAt (x, y).withAlpha ((juce::uint8) 255), colour, 40))
                    return true;
        return false;
    };
    const auto markArea = knobs[1]->getBounds().withTrimmedLeft (knobs[1]->getWidth() - 32).withTrimmedTop (17).withHeight (12).withTrimmedRight (2);
    EXPECT_TRUE (contains (picture, markArea - row.getPosition(), theme.accent));
    EXPECT_FALSE (contains (untouched, markArea, theme.accent)); // the control: before it learnt

    // The menu is the learnt knob's, with its controller named, and it is drawn where it stands.
    bool namesController = false;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
        namesController = namesController || it.getItem().text.contains ("CC 12");
    EXPECT_TRUE (namesController);
    const auto menuArea = juce::Rectangle<int> (row.getWidth() + gap, 10, menuImage.getWidth(), menuImage.getHeight());
    const auto menuBackground = juce::LookAndFeel::getDefaultLookAndFeel().findColour (juce::PopupMenu::backgroundColourId);
    EXPECT_TRUE (contains (picture, menuArea.reduced (4), menuBackground.withAlpha ((juce::uint8) 255)));
    EXPECT_FALSE (contains (picture, juce::Rectangle<int> (row.getWidth() + 2, 0, gap - 4, picture.getHeight()),
                            menuBackground.withAlpha ((juce::uint8) 255))); // the control: the gap beside it
}
