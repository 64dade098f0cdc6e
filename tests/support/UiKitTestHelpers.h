#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <cmath>
#include <functional>
#include <string>

namespace uitest
{
    // Relative luminance of an sRGB colour, as the web's accessibility guidelines define it.
    inline double luminance (juce::Colour colour)
    {
        auto linear = [] (juce::uint8 channel)
        {
            const double c = channel / 255.0;
            return c <= 0.03928 ? c / 12.92 : std::pow ((c + 0.055) / 1.055, 2.4);
        };
        return 0.2126 * linear (colour.getRed()) + 0.7152 * linear (colour.getGreen()) + 0.0722 * linear (colour.getBlue());
    }

    // Contrast ratio of two colours, from 1 (the same) to 21 (black on white).
    inline double contrastRatio (juce::Colour a, juce::Colour b)
    {
        const double la = luminance (a), lb = luminance (b);
        return (juce::jmax (la, lb) + 0.05) / (juce::jmin (la, lb) + 0.05);
    }

    // Equal within a few steps per channel, so edge smoothing and premultiplication rounding
    // do not matter; probes sit well inside shapes.
    inline bool nearWithin (juce::Colour actual, juce::Colour expected, int tolerance)
    {
        auto close = [tolerance] (int a, int b) { return std::abs (a - b) <= tolerance; };
        return close (actual.getAlpha(), expected.getAlpha())
            && close (actual.getRed(), expected.getRed())
            && close (actual.getGreen(), expected.getGreen())
            && close (actual.getBlue(), expected.getBlue());
    }

    // A slider's value text box: its only child label.
    inline juce::Label* textBoxOf (juce::Slider& slider)
    {
        for (auto* child : slider.getChildren())
            if (auto* label = dynamic_cast<juce::Label*> (child))
                return label;
        return nullptr;
    }

    inline bool near (juce::Colour actual, juce::Colour expected)
    {
        return nearWithin (actual, expected, 3);
    }

    inline std::string hex (juce::Colour c)
    {
        return c.toDisplayString (true).toStdString();
    }

    inline juce::Colour pixel (const juce::Image& image, juce::Point<float> p)
    {
        return image.getPixelAt (juce::roundToInt (std::floor (p.x)), juce::roundToInt (std::floor (p.y)));
    }

    // A point at the given distance from the centre, angles as the framework's rotary sliders
    // use them: 0 points up, growing clockwise.
    inline juce::Point<float> polar (juce::Point<float> centre, float radius, float angle)
    {
        return { centre.x + radius * std::sin (angle), centre.y - radius * std::cos (angle) };
    }

    inline juce::Image blankImage (int width, int height)
    {
        return juce::Image (juce::Image::ARGB, width, height, true, juce::SoftwareImageType());
    }

    inline int countPixels (const juce::Image& image, juce::Rectangle<int> area,
                            const std::function<bool (juce::Colour)>& predicate)
    {
        int count = 0;
        for (int y = area.getY(); y < area.getBottom(); ++y)
            for (int x = area.getX(); x < area.getRight(); ++x)
                if (predicate (image.getPixelAt (x, y)))
                    ++count;
        return count;
    }

    inline bool sameImages (const juce::Image& a, const juce::Image& b)
    {
        if (a.getBounds() != b.getBounds())
            return false;
        for (int y = 0; y < a.getHeight(); ++y)
            for (int x = 0; x < a.getWidth(); ++x)
                if (a.getPixelAt (x, y) != b.getPixelAt (x, y))
                    return false;
        return true;
    }

    // A mouse event at a point of a component, with these buttons down, as its window would
    // deliver it.
    inline juce::MouseEvent mouseEvent (juce::Component& component, juce::Point<float> position, juce::ModifierKeys buttons)
    {
        const auto now = juce::Time::getCurrentTime();
        return { juce::Desktop::getInstance().getMainMouseSource(), position, buttons,
                 juce::MouseInputSource::defaultPressure, juce::MouseInputSource::defaultOrientation,
                 juce::MouseInputSource::defaultRotation, juce::MouseInputSource::defaultTiltX,
                 juce::MouseInputSource::defaultTiltY, &component, &component, now, position, now, 1, false };
    }
}
