/*
 * Paints an opaque component from a kept image of its last frame, redrawing into that image only
 * what lies outside validArea, then copying it out one image pixel per screen pixel. invalidate
 * and invalidateAll shrink or empty validArea for paint to refill, and releaseResources drops the
 * image so the next paint builds a new one.
 */
#include "ui/FrameCache.h"

namespace rir::ui
{

FrameCache::FrameCache (juce::Component& ownerToCache) : owner (ownerToCache)
{
    jassert (owner.isOpaque());
}

bool FrameCache::isWholeScale (float scale) noexcept
{
    return scale >= 1.0f && scale <= 4.0f && scale == std::floor (scale);
}

juce::Image FrameCache::imageOf (juce::Rectangle<int> area, int scale)
{
    return juce::Image (juce::Image::RGB, juce::jmax (1, area.getWidth() * scale), juce::jmax (1, area.getHeight() * scale), false);
}

void FrameCache::drawOneToOne (juce::Graphics& g, const juce::Image& image, float scale)
{
    g.setColour (juce::Colours::black); // opaque: the image is copied, not faded
    g.drawImageTransformed (image, juce::AffineTransform::scale (1.0f / scale), false);
}

void FrameCache::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    const auto bounds = owner.getLocalBounds();

    // At a scale such as 1.5, or with nothing to draw, the owner paints straight into g, as if
    // there were no cache.
    if (! isWholeScale (scale) || bounds.isEmpty())
    {
        owner.paintEntireComponent (g, false);
        return;
    }

    const int s = (int) scale;
    // A new size or scale starts a fresh image with nothing valid in it: at scale 2, a 100 by 40
    // owner needs a 200 by 80 frame.
    if (frame.isNull() || frameScale != s || frame.getBounds() != bounds * s)
    {
        frame = imageOf (bounds, s);
        frameScale = s;
        validArea.clear();
    }

    if (! validArea.containsRectangle (bounds))
    {
        juce::Graphics frameGraphics (frame);
        auto& context = frameGraphics.getInternalContext();
        if (s != 1)
            context.addTransform (juce::AffineTransform::scale (scale));
        // Excluding the rectangles that are still valid means only the invalidated parts are drawn
        // again over the kept frame.
        for (const auto& valid : validArea)
            context.excludeClipRectangle (valid);

        owner.paintEntireComponent (frameGraphics, true);
        validArea = bounds;
    }

    drawOneToOne (g, frame, scale);
}

bool FrameCache::invalidateAll()
{
    validArea.clear();
    return true;
}

bool FrameCache::invalidate (const juce::Rectangle<int>& area)
{
    validArea.subtract (area);
    return true;
}

void FrameCache::releaseResources()
{
    frame = {};
    validArea.clear();
}

} // namespace rir::ui
