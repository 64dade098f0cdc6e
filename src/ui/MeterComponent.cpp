#include "ui/MeterComponent.h"

#include "ui/RirLookAndFeel.h"

#include <cmath>

namespace rir::ui
{

MeterComponent::MeterComponent (const std::atomic<float>* levelsToRead, int valueIndex, const juce::String& captionText)
    : levels (levelsToRead), index (valueIndex), caption (captionText)
{
    startTimer (33);
}

MeterComponent::~MeterComponent()
{
    stopTimer();
}

float MeterComponent::targetLevel() const noexcept
{
    // A meter given no levels, or an index past the three, shows an empty bar.
    if (levels == nullptr || ! juce::isPositiveAndBelow (index, numLevels))
        return 0.0f;

    const float v = levels[index].load (std::memory_order_relaxed);

    float n = 0.0f;
    if (index == 2)
        n = v / 18.0f;
    else if (v > 0.0f)
        n = (juce::jmax (20.0f * std::log10 (v), -60.0f) + 60.0f) / 60.0f;   // a tenth per 6 dB

    return n < 0.0f ? 0.0f : (n > 1.0f ? 1.0f : n);
}

double MeterComponent::getLevel() const noexcept
{
    if (levels == nullptr || ! juce::isPositiveAndBelow (index, numLevels))
        return 0.0;

    const float v = levels[index].load (std::memory_order_relaxed);
    if (index == 2)
        return juce::jlimit (0.0, 18.0, (double) v);
    return v > 0.001f ? juce::jmin (20.0 * std::log10 ((double) v), 0.0) : -60.0;
}

juce::String MeterComponent::getLevelText() const
{
    if (! showsDecibels())
        return juce::String (getLevel(), 1);

    // At the bottom of the scale the bar is empty: no number would be true.
    const double db = getLevel();
    return db <= -60.0 ? juce::String ("below -60 dB") : juce::String (db, 1) + " dB";
}

namespace
{
    // Announced when asked for, never pushed: a level that changes 30 times a second would
    // drown everything else a screen reader says.
    class MeterAccessibility : public juce::AccessibilityHandler
    {
    public:
        explicit MeterAccessibility (MeterComponent& m)
            : juce::AccessibilityHandler (m, juce::AccessibilityRole::progressBar, {},
                                          Interfaces { std::make_unique<Value> (m) })
        {
        }

    private:
        class Value : public juce::AccessibilityValueInterface
        {
        public:
            explicit Value (MeterComponent& m) : meter (m) {}

            bool isReadOnly() const override                      { return true; }
            double getCurrentValue() const override               { return meter.getLevel(); }
            juce::String getCurrentValueAsString() const override { return meter.getLevelText(); }
            void setValue (double) override                       {}
            void setValueAsString (const juce::String&) override  {}

            AccessibleValueRange getRange() const override
            {
                return meter.showsDecibels() ? AccessibleValueRange ({ -60.0, 0.0 }, 0.1)
                                             : AccessibleValueRange ({ 0.0, 18.0 }, 0.1);
            }

        private:
            MeterComponent& meter;
        };
    };
}

std::unique_ptr<juce::AccessibilityHandler> MeterComponent::createAccessibilityHandler()
{
    return std::make_unique<MeterAccessibility> (*this);
}

void MeterComponent::timerCallback()
{
    const float target = targetLevel();
    const float shown = displayLevel;

    if (displayLevel < target)
        displayLevel = target;
    else
        displayLevel += (target - displayLevel) * 0.2f;   // close a fifth of the gap per tick

    // Within a thousandth of the well (a tenth of a pixel at the editor's size) the fall is over:
    // a meter at rest draws nothing.
    if (std::abs (displayLevel - target) < 1.0e-3f)
        displayLevel = target;

    if (displayLevel != shown)
        repaint();
}

void MeterComponent::paint (juce::Graphics& g)
{
    const auto& theme = themeOf (*this);
    const float w = (float) getWidth();
    const float h = (float) getHeight();
    const float captionHeight = juce::jmin (15.0f, h);

    g.setColour (theme.textMuted);
    g.setFont (monoFont (theme.sizeXS, true));
    g.drawText (caption, juce::Rectangle<float> (0.0f, h - captionHeight, w, captionHeight),
                juce::Justification::centred, true);

    const float wellW = juce::jmax (0.0f, w - 4.0f);
    const float wellH = juce::jmax (0.0f, h - captionHeight - 4.0f);
    g.setColour (theme.track);
    g.fillRoundedRectangle (2.0f, 2.0f, wellW, wellH, 3.0f);

    juce::Colour fill = theme.accentDim;
    if (index != 2)
        fill = displayLevel > 0.92f ? theme.red : (index == 0 ? theme.teal : theme.accent);

    const float bottom = 2.0f + wellH;
    const float top = bottom - displayLevel * wellH;
    g.setColour (fill);
    g.fillRoundedRectangle (2.0f, top, wellW, juce::jmax (0.0f, bottom - top), 3.0f);
}

} // namespace rir::ui
