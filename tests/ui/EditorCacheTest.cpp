#include "MessageLoop.h"
#include "ui/PluginEditor.h"
#include "TestHelpers.h"
#include "ui/Theme.h"

#include <gtest/gtest.h>

#include <functional>

namespace
{
    // One organ with its editor inside a plain parent, as a host's window holds it: the editor's
    // kept frame is used when it is painted as a child.
    struct Window
    {
        explicit Window (bool cached)
        {
            editor.setCachedPainting (cached);
            for (auto* child : editor.getChildren())
                if (auto* m = dynamic_cast<rir::ui::MeterComponent*> (child))
                    meter = m;

            // The meters tick by hand, so both windows see the same number of ticks.
            meter->stopTimer();
            parent.addAndMakeVisible (editor);
            fitParent();
        }

        void fitParent() { parent.setSize (editor.getWidth(), editor.getHeight()); }

        juce::Image paint (float scale)
        {
            return parent.createComponentSnapshot (parent.getLocalBounds(), true, scale);
        }

        OrganProcessor processor;
        juce::Component parent;
        OrganEditor editor { processor.editorConnection() };
        rir::ui::MeterComponent* meter = nullptr;
    };

    int differingPixels (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return -1;
        int count = 0;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    ++count;
        return count;
    }

    // Lets the framework's timers run (the keyboard's 50 ms, the editor's 66 ms) for a while.
    void runTimersFor (int ms)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) ms;
        test::dispatchUntil ([end] { return juce::Time::getMillisecondCounter() >= end; });
    }

    // One step of what a session does to the window, applied alike to both.
    struct Step
    {
        const char* what;
        std::function<void (Window&)> apply;
    };

    const std::vector<Step>& session()
    {
        static const std::vector<Step> steps {
            { "opened", [] (Window&) {} },
            { "nothing changed", [] (Window&) {} },
            { "knobs moved", [] (Window& w) {
                  test::setParameter (w.processor.apvts, "bar1", 0.0f);
                  test::setParameter (w.processor.apvts, "drive", 0.77f);
                  test::setParameter (w.processor.apvts, "volume", -3.0f);
              } },
            { "meter up", [] (Window& w) {
                  w.processor.meterLevels.peak().store (0.5f);
                  w.meter->timerCallback();
              } },
            { "meter in the red", [] (Window& w) {
                  w.processor.meterLevels.peak().store (1.0f);
                  w.meter->timerCallback();
              } },
            { "meter falling", [] (Window& w) {
                  w.processor.meterLevels.peak().store (0.0f);
                  for (int tick = 0; tick < 3; ++tick)
                      w.meter->timerCallback();
              } },
            { "one knob moved again", [] (Window& w) { test::setParameter (w.processor.apvts, "drive", 0.1f); } },
            { "program change", [] (Window& w) { w.processor.setCurrentProgram (3); } },
            { "a knob learning", [] (Window& w) { w.editor.chooseMidiLearnItem (Params::bar2, KnobLearnMenu::learnItem); } },
            { "its controller learnt", [] (Window& w) {
                  juce::AudioBuffer<float> buffer (2, 64);
                  juce::MidiBuffer midi;
                  midi.addEvent (juce::MidiMessage::controllerEvent (1, 21, 90), 0);
                  w.processor.processBlock (buffer, midi);
                  w.processor.editorConnection().midiLearn.applyLearnt(); // as its timer does, without waiting for it
                  runTimersFor (150);
              } },
            { "controllers forgotten", [] (Window& w) { w.editor.chooseMidiLearnItem (Params::bar2, KnobLearnMenu::forgetAllItem); } },
            { "narrower window", [] (Window& w) { w.editor.setSize (600, 400); w.fitParent(); } },
            { "knob moved at that size", [] (Window& w) { test::setParameter (w.processor.apvts, "bar9", 0.33f); } },
            { "back to full size", [] (Window& w) { w.editor.setSize (720, 400); w.fitParent(); } },
        };
        return steps;
    }
}

TEST (OrganEditorCache, PaintsWhatAFullRedrawPaintsPixelForPixel)
{
    // 1.5 is no whole scale: there the editor steps its caches aside and draws in full.
    for (const float scale : { 1.0f, 2.0f, 1.5f })
    {
        SCOPED_TRACE (scale);
        Window cached (true), full (false);
        ASSERT_TRUE (cached.editor.isCachedPainting());
        ASSERT_FALSE (full.editor.isCachedPainting());

        for (const auto& step : session())
        {
            step.apply (cached);
            step.apply (full);
            EXPECT_EQ (differingPixels (cached.paint (scale), full.paint (scale)), 0) << step.what;
        }

        // Host notes light keys through the keyboard's own timer.
        for (auto* w : { &cached, &full })
            w->processor.keyboardState.noteOn (1, 60, 1.0f);
        runTimersFor (150);
        EXPECT_EQ (differingPixels (cached.paint (scale), full.paint (scale)), 0) << "keys lit";

        // Control: a different state shows.
        test::setParameter (cached.processor.apvts, "perc", 0.95f);
        EXPECT_GT (differingPixels (cached.paint (scale), full.paint (scale)), 100) << "one knob elsewhere";
    }
}

TEST (OrganEditorCache, KeepsItsFrameUntilSomethingAsksToRepaintAndRedrawsOnAThemeChange)
{
    Window cached (true), full (false);
    ASSERT_EQ (differingPixels (cached.paint (1.0f), full.paint (1.0f)), 0);

    auto blue = cached.editor.getTheme();
    blue.background = juce::Colour (0xff203040u);
    full.editor.setTheme (blue);

    // The cached editor's look-and-feel takes the theme with nobody told, and its timer ticks:
    // the kept frame still shows the old background, which proves it is the frame being shown,
    // not a fresh drawing.
    dynamic_cast<rir::ui::RirLookAndFeel&> (cached.editor.getLookAndFeel()).setTheme (blue);
    runTimersFor (200);
    EXPECT_GT (differingPixels (cached.paint (1.0f), full.paint (1.0f)), 10000);

    // Given the theme, the editor draws everything again at once, and only that editor does.
    cached.editor.setTheme (blue);
    EXPECT_EQ (differingPixels (cached.paint (1.0f), full.paint (1.0f)), 0);
    EXPECT_EQ (cached.paint (1.0f).getPixelAt (4, 396), juce::Colour (0xff203040u));
    Window other (true);
    EXPECT_EQ (other.paint (1.0f).getPixelAt (4, 396), rir::ui::obsidianTheme().background);
}

TEST (OrganEditorCache, TheSwitchRestoresTheFullRedrawAndItsFlags)
{
    OrganProcessor processor;
    OrganEditor editor (processor.editorConnection());
    EXPECT_TRUE (editor.isCachedPainting());
    EXPECT_TRUE (editor.isOpaque());
    EXPECT_NE (editor.getCachedComponentImage(), nullptr);

    editor.setCachedPainting (false);
    EXPECT_FALSE (editor.isOpaque());
    EXPECT_EQ (editor.getCachedComponentImage(), nullptr);
    for (auto* child : editor.getChildren())
        EXPECT_FALSE (child->isOpaque());
}
