#include "ui/PluginEditor.h"

#include "engine/ParameterTable.h"
#include "engine/Presets.h"
#include "ui/WindowIcon.h"

namespace
{
    constexpr int margin = 18;
    constexpr int headerHeight = 56;
    constexpr int titleWidth = 250;
    constexpr int presetWidth = 160;
    constexpr int meterWidth = 60;
    constexpr int keyboardHeight = 74;
    constexpr int gapUnderHeader = 6;
    constexpr int gapAboveKeyboard = 48;
    constexpr int repaintIntervalMs = 66;

    // One knob per parameter row, as many to a row as the width holds (7 at the window's own
    // width); the window grows by a row of knobs when the table outgrows the rows it has.
    constexpr int editorWidth = 720;
    constexpr int columns = (editorWidth - 2 * margin) / OrganEditor::cellWidth;
    constexpr int rows = ((int) Params::count + columns - 1) / columns;
    constexpr int editorHeight = 2 * margin + headerHeight + gapUnderHeader + rows * OrganEditor::cellHeight
                               + gapAboveKeyboard + keyboardHeight;
}

//==============================================================================
OrganEditor::OrganEditor (const EditorConnection& organToShow)
    : juce::AudioProcessorEditor (organToShow.processor),
      organ (organToShow),
      presetSelector (organToShow.presets),
      meter (organToShow.meterLevels.values.data(), MeterLevels::peakIndex, "OUT"),
      keyboard (organToShow.keyboardState, juce::MidiKeyboardComponent::horizontalKeyboard)
{
    setLookAndFeel (&lnf);

    buildControls();
    showMidiLearnMarks();

    addAndMakeVisible (presetSelector);
    addAndMakeVisible (meter);

    keyboard.setKeyWidth (20.0f);
    keyboard.setLowestVisibleKey (36);
    addAndMakeVisible (keyboard);

    // Read, and walked with Tab, in this order whatever the layout: the header's preset box and
    // meter, the knobs in the table's order (row by row), the keyboard.
    setTitle (organ.processor.getName());
    setFocusContainerType (juce::Component::FocusContainerType::focusContainer);
    meter.setTitle ("Output level");
    int order = 1;
    presetSelector.setExplicitFocusOrder (order++);
    meter.setExplicitFocusOrder (order++);
    for (auto& control : controls)
        control->setExplicitFocusOrder (order++);
    keyboard.setExplicitFocusOrder (order);

    // Children copy some look-and-feel colours (a slider's text box, for one) when they are
    // built, which happened before they had this editor as their parent: refresh them all.
    sendLookAndFeelChange();

    setCachedPainting (true);

    startTimer (repaintIntervalMs);
    setSize (editorWidth, editorHeight);
}

OrganEditor::~OrganEditor()
{
    if (tabWindow != nullptr)
        tabWindow->removeKeyListener (&tabIntoEditor);
    stopTimer();
    setLookAndFeel (nullptr);
}

void OrganEditor::setCachedPainting (bool shouldCache)
{
    if (shouldCache == isCachedPainting())
        return;

    // Both fill their bounds: nothing under them needs drawing.
    setOpaque (shouldCache);
    keyboard.setOpaque (shouldCache);

    background = {};
    frameCache = shouldCache ? new rir::ui::FrameCache (*this) : nullptr;
    setCachedComponentImage (frameCache);
}

void OrganEditor::setTheme (const rir::ui::Theme& theme)
{
    lnf.setTheme (theme);
    sendLookAndFeelChange();
}

// A new theme (or look-and-feel): the kept background and header are drawn again with it.
void OrganEditor::lookAndFeelChanged()
{
    background = {};
    repaint();
}

// One captioned knob per parameter row, in the table's order.
void OrganEditor::buildControls()
{
    for (size_t index = 0; index < Params::count; ++index)
    {
        const auto row = (Params::Index) index;
        auto knob = std::make_unique<rir::ui::LabeledKnob> (organ.parameters, Params::table[row].id, Params::table[row].caption);
        knob->slider.setTitle (accessibleName (row));
        knob->slider.onContextClick = [this, row]
        {
            midiLearnMenu (row).showMenuAsync (juce::PopupMenu::Options(),
                                               [safe = juce::Component::SafePointer<OrganEditor> (this), row] (int item)
                                               {
                                                   if (safe != nullptr && item != 0)
                                                       safe->chooseMidiLearnItem (row, item);
                                               });
        };
        // A click on the knob that is learning stops it learning.
        knob->slider.takesClick = [this, row]
        {
            if (organ.midiLearn.learningParameter() != (int) row)
                return false;
            organ.midiLearn.cancelLearning();
            return true;
        };

        addAndMakeVisible (*knob);
        controls.push_back (std::move (knob));
    }
}

//==============================================================================
void OrganEditor::paint (juce::Graphics& g)
{
    const float scale = g.getInternalContext().getPhysicalPixelScaleFactor();
    if (! isCachedPainting() || ! rir::ui::FrameCache::isWholeScale (scale))
    {
        paintBackground (g);
        return;
    }

    // Drawn at this editor's origin and copied back one pixel to one pixel, as the frame is.
    const int s = (int) scale;
    if (background.isNull() || backgroundScale != s || background.getBounds() != getLocalBounds() * s)
    {
        background = rir::ui::FrameCache::imageOf (getLocalBounds(), s);
        backgroundScale = s;
        juce::Graphics bg (background);
        bg.addTransform (juce::AffineTransform::scale (scale));
        paintBackground (bg);
    }

    rir::ui::FrameCache::drawOneToOne (g, background, scale);
}

void OrganEditor::paintBackground (juce::Graphics& g) const
{
    const auto& theme = lnf.getTheme();
    const auto width = (float) getWidth();

    g.fillAll (theme.background);

    // A faint teal glow, fading out 270 px around a point below the top edge's middle.
    g.setGradientFill (juce::ColourGradient (theme.teal.withAlpha (0.1f), width * 0.5f, 110.0f,
                                             theme.background.withAlpha (0.0f), width * 0.5f, 380.0f, true));
    g.fillRect (getLocalBounds());

    auto text = [&g] (const juce::String& s, juce::Colour colour, const juce::Font& font, juce::Rectangle<float> area)
    {
        g.setColour (colour);
        g.setFont (font);
        g.drawText (s, area, juce::Justification::left, true);
    };

    text ("RIR", theme.accent, rir::ui::monoFont (theme.sizeXS + 1.0f, true), { 20.0f, 16.0f, 60.0f, 14.0f });
    text ("ORGAN", theme.text, rir::ui::sansFont (theme.sizeXL, true), { 20.0f, 28.0f, 380.0f, 30.0f });
    text ("Tonewheel drawbar organ", theme.textMuted, rir::ui::sansFont (theme.sizeXS + 1.0f, false),
          { 20.0f, 58.0f, 380.0f, 16.0f });
}

void OrganEditor::resized()
{
    auto area = getLocalBounds().reduced (margin);
    const int usableWidth = area.getWidth();

    auto header = area.removeFromTop (headerHeight);
    header.removeFromLeft (titleWidth); // painted title, no component
    // The box at the header's right, and the room its naming field takes while it asks.
    presetSelector.setBoxWidth (presetWidth);
    presetSelector.setBounds (header.withTrimmedLeft (juce::jmax (0, header.getWidth() - presetWidth - meterWidth - 120)));
    header.removeFromRight (presetWidth);
    meter.setBounds (header.removeFromRight (meterWidth).reduced (4, 6));

    keyboard.setBounds (area.removeFromBottom (keyboardHeight).reduced (0, 6));
    area.removeFromTop (gapUnderHeader);

    const int top = area.getY();
    const int columnsHere = juce::jmax (1, usableWidth / cellWidth); // fewer where a host narrows the window

    for (size_t i = 0; i < controls.size(); ++i)
    {
        const int index = (int) i;
        controls[i]->setBounds (margin + (index % columnsHere) * cellWidth, top + (index / columnsHere) * cellHeight,
                                cellWidth, cellHeight);
    }
}

void OrganEditor::parentHierarchyChanged()
{
    rir::ui::showProgramIconOnWindowOf (*this);

    auto* window = getTopLevelComponent();
    if (window == this)
        window = nullptr; // on the desktop itself: keyPressed sees the keys
    if (window == tabWindow.getComponent())
        return;

    if (tabWindow != nullptr)
        tabWindow->removeKeyListener (&tabIntoEditor);
    tabWindow = window;
    if (tabWindow != nullptr)
        tabWindow->addKeyListener (&tabIntoEditor);
}

bool OrganEditor::enterWithTab (const juce::KeyPress& key)
{
    const auto mods = key.getModifiers();
    if (! key.isKeyCode (juce::KeyPress::tabKey) || mods.isCtrlDown() || mods.isAltDown() || mods.isCommandDown())
        return false;

    auto* focused = juce::Component::getCurrentlyFocusedComponent();
    if (focused != nullptr && focused != this && focused != getTopLevelComponent())
        return false; // a control has it: the framework moves on from there

    const auto stops = createKeyboardFocusTraverser()->getAllComponents (this);
    if (stops.empty())
        return false;
    (mods.isShiftDown() ? stops.back() : stops.front())->grabKeyboardFocus();
    return true;
}

bool OrganEditor::keyPressed (const juce::KeyPress& key)
{
    if (enterWithTab (key))
        return true;

    if (key == juce::KeyPress::escapeKey && organ.midiLearn.learningParameter() != MidiLearn::noParameter)
    {
        organ.midiLearn.cancelLearning();
        showMidiLearnMarks();
        return true;
    }
    return false;
}

juce::String OrganEditor::accessibleName (Params::Index parameter)
{
    const juce::String name (Params::table[parameter].name);
    return parameter < Params::numDrawbars ? name + " drawbar" : name;
}

std::unique_ptr<juce::AccessibilityHandler> OrganEditor::createAccessibilityHandler()
{
    return std::make_unique<juce::AccessibilityHandler> (*this, juce::AccessibilityRole::group);
}

void OrganEditor::timerCallback()
{
    organ.keyboardLink.showHostNotes();

    if (organ.midiLearn.getRevision() != shownMidiLearnRevision)
        showMidiLearnMarks();

    presetSelector.update();

    // Cached, everything that changes asks for its own repaint; the reference draws it all.
    if (frameCache == nullptr)
        repaint();
}
