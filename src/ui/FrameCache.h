#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

namespace rir::ui
{

// Keeps the last frame of an opaque component, children included, and paints by copying it out.
// Only the areas that asked to repaint since (a knob that moved, the meter's tick, a key that
// lit) are drawn again, into the kept frame, on the message thread at paint time. Drawn at the
// component's own origin and copied one pixel to one pixel, the frame holds exactly what a full
// redraw there would paint; that copy is exact only at whole scale factors, so at any other the
// component is drawn as if it had no cache.
class FrameCache : public juce::CachedComponentImage
{
public:
    // The owner must be opaque: what it leaves transparent would be blended twice.
    explicit FrameCache (juce::Component& owner);

    // Whole factors from 1 to 4: the scales the frame and images like it are kept at.
    static bool isWholeScale (float scale) noexcept;

    // An opaque image of an area at a whole scale, and its copy back into a context at that
    // scale, one image pixel to one screen pixel.
    static juce::Image imageOf (juce::Rectangle<int> area, int scale);
    static void drawOneToOne (juce::Graphics& g, const juce::Image& image, float scale);

    void paint (juce::Graphics& g) override;
    bool invalidateAll() override;
    bool invalidate (const juce::Rectangle<int>& area) override;
    void releaseResources() override;

private:
    juce::Component& owner;
    juce::Image frame;
    int frameScale = 0;
    juce::RectangleList<int> validArea;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (FrameCache)
};

} // namespace rir::ui
