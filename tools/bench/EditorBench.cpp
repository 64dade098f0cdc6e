// ruv_editor_bench: what the open editor costs the message thread, the full redraw of every frame
// beside the cached painting, in one run and in turns. Run under a display (xvfb-run).
//  - share of a core: the message thread's CPU time over wall time while the window is open for a
//    few seconds with its timers firing: idle, with a held chord moving the meter, and with one
//    knob automated from the audio thread;
//  - one frame: the window painted into an image after one meter tick, as the peer paints it.
// Figures are medians of several repetitions; ratio = full redraw / cached.
#include "MessageLoop.h"
#include "ui/PluginEditor.h"
#include "plugin/PluginProcessor.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <ctime>
#include <string>
#include <thread>
#include <vector>

#include <X11/Xlib.h>

namespace
{
    constexpr int repetitions = 5;
    constexpr double secondsOpen = 3.0;   // per repetition and mode
    constexpr int framesPerRepetition = 40;

    double threadCpuSeconds()
    {
        timespec now {};
        clock_gettime (CLOCK_THREAD_CPUTIME_ID, &now);
        return (double) now.tv_sec + 1e-9 * (double) now.tv_nsec;
    }

    double median (std::vector<double> values)
    {
        if (values.empty())
            return std::nan ("");
        std::sort (values.begin(), values.end());
        return values[values.size() / 2];
    }

    // Dispatches messages for the given wall time, sleeping in the system's wait in between.
    void runMessageLoopFor (double seconds)
    {
        struct Stop : juce::Timer
        {
            bool done = false;
            void timerCallback() override { done = true; stopTimer(); }
        } stop;

        stop.startTimer (juce::roundToInt (seconds * 1000.0));
        while (! stop.done)
            juce::dispatchNextMessageOnSystemQueue (false);
    }

    // Stands in for the audio device: 512-sample blocks at 48 kHz in real time, and optionally
    // a slow sweep of one parameter, as host automation arrives.
    class AudioThread
    {
    public:
        AudioThread (OrganProcessor& p, bool automate) : processor (p), automateDrive (automate)
        {
            processor.prepareToPlay (48000.0, 512);
            thread = std::thread ([this] { run(); });
        }

        ~AudioThread()
        {
            running = false;
            thread.join();
            processor.releaseResources();
        }

    private:
        void run()
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            auto* drive = processor.apvts.getParameter ("drive");
            const auto period = std::chrono::microseconds (10667);
            auto next = std::chrono::steady_clock::now();
            double t = 0.0;

            while (running)
            {
                if (automateDrive)
                    drive->setValueNotifyingHost ((float) (0.5 + 0.4 * std::sin (2.0 * juce::MathConstants<double>::pi * 0.5 * t)));
                processor.processBlock (buffer, midi);
                midi.clear();
                t += 512.0 / 48000.0;
                next += period;
                std::this_thread::sleep_until (next);
            }
        }

        OrganProcessor& processor;
        const bool automateDrive;
        std::atomic<bool> running { true };
        std::thread thread;
    };

    struct Case
    {
        const char* name;
        bool chord;
        bool automate;
    };

    struct OpenEditor
    {
        OpenEditor()
        {
            window.setUsingNativeTitleBar (true);
            window.setContentNonOwned (&editor, true);
            window.setVisible (true);
            for (auto* child : editor.getChildren())
                if (auto* m = dynamic_cast<rir::ui::MeterComponent*> (child))
                    meter = m;
        }

        ~OpenEditor() { window.clearContentComponent(); }

        OrganProcessor processor;
        OrganEditor editor { processor.editorConnection() };
        juce::DocumentWindow window { "RUV AZOZU", juce::Colours::black, 0 };
        rir::ui::MeterComponent* meter = nullptr;
    };

    // The message thread's share of a core while the window stays open, in per cent.
    double shareOfACore (OpenEditor& w, bool cached)
    {
        w.editor.setCachedPainting (cached);
        runMessageLoopFor (0.5); // the first, full frame and the window settling
        const double cpu0 = threadCpuSeconds();
        const auto wall0 = std::chrono::steady_clock::now();
        runMessageLoopFor (secondsOpen);
        const double cpu = threadCpuSeconds() - cpu0;
        const double wall = std::chrono::duration<double> (std::chrono::steady_clock::now() - wall0).count();
        return 100.0 * cpu / wall;
    }

    // Microseconds of message-thread CPU for one frame of the whole window after a meter tick,
    // and optionally after one knob moved.
    double frameCost (OpenEditor& w, bool cached, bool moveKnob)
    {
        w.editor.setCachedPainting (cached);
        auto& top = w.window;
        juce::Image image (juce::Image::RGB, top.getWidth(), top.getHeight(), true);

        auto* drive = w.processor.apvts.getParameter ("drive");
        int frame = 0;
        auto paintFrame = [&]
        {
            if (moveKnob)
                drive->setValueNotifyingHost ((float) (++frame % 10) * 0.1f);
            w.meter->timerCallback();
            juce::Graphics g (image);
            top.paintEntireComponent (g, true);
        };

        paintFrame(); // builds the caches
        const double cpu0 = threadCpuSeconds();
        for (int i = 0; i < framesPerRepetition; ++i)
            paintFrame();
        return 1e6 * (threadCpuSeconds() - cpu0) / framesPerRepetition;
    }
}

int main (int argc, char** argv)
{
    // An optional argument keeps the cases whose name contains it; a second one, "full" or
    // "cached", runs only that painting (for a profiler) and prints no ratios.
    const std::string only = argc > 1 ? argv[1] : "";
    const std::string mode = argc > 2 ? argv[2] : "";
    const bool timeFull = mode != "cached", timeCached = mode != "full";

    juce::ScopedJuceInitialiser_GUI gui;
    if (juce::Desktop::getInstance().getDisplays().getPrimaryDisplay() == nullptr)
    {
        std::fprintf (stderr, "ruv_editor_bench: no display (run under xvfb-run)\n");
        return 1;
    }

    // With no window manager some window properties are missing: X errors must not end the run.
    XSetErrorHandler ([] (Display*, XErrorEvent*) { return 0; });

    std::printf ("ruv_editor_bench: the open editor's message thread, full redraw of every frame beside the "
                 "cached painting (median of %d, %.0f s each); ratio = full / cached\n\n", repetitions, secondsOpen);
    std::printf ("%-40s %12s %12s %8s\n", "case", "full redraw", "cached", "ratio");

    OpenEditor w;
    runMessageLoopFor (0.5);

    std::vector<double> full, cached;
    for (const bool moveKnob : { false, true })
    {
        full.clear();
        cached.clear();
        for (int r = 0; r < repetitions; ++r)
        {
            if (timeFull) full.push_back (frameCost (w, false, moveKnob));
            if (timeCached) cached.push_back (frameCost (w, true, moveKnob));
        }
        const double a = median (full), b = median (cached);
        std::printf ("%-40s %9.1f us %9.1f us %7.1fx\n", moveKnob ? "one frame painted, a knob moved" : "one frame painted",
                     a, b, a / b);
        std::fflush (stdout);
    }

    const Case cases[] {
        { "idle, % of a core", false, false },
        { "held chord (meter moving), % of a core", true, false },
        { "one knob automated, % of a core", false, true },
    };

    double idleCached = 0.0;
    for (const auto& c : cases)
    {
        if (std::string (c.name).find (only) == std::string::npos)
            continue;

        const int chord[] { 48, 55, 60, 64, 67 };
        if (c.chord)
            for (const int note : chord)
                w.processor.keyboardState.noteOn (1, note, 0.8f);

        {
            AudioThread audio (w.processor, c.automate);
            full.clear();
            cached.clear();
            for (int r = 0; r < repetitions; ++r)
            {
                if (timeFull) full.push_back (shareOfACore (w, false));
                if (timeCached) cached.push_back (shareOfACore (w, true));
            }
        }

        if (c.chord)
            w.processor.keyboardState.allNotesOff (1);

        const double a = median (full), b = median (cached);
        if (! c.chord && ! c.automate)
            idleCached = b;
        std::printf ("%-40s %10.2f %% %10.2f %% %7.1fx", c.name, a, b, a / b);
        if (idleCached > 0.0 && (c.chord || c.automate))
            std::printf ("   cached / cached idle %.2f", b / idleCached);
        std::printf ("\n");
        std::fflush (stdout);
    }
    return 0;
}
