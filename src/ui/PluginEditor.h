#pragma once

#include "plugin/EditorConnection.h"
#include "ui/EditorControls.h"
#include "ui/FrameCache.h"
#include "ui/KnobLearnMenu.h"
#include "ui/LabeledKnob.h"
#include "ui/MeterComponent.h"
#include "ui/PresetSelector.h"
#include "ui/RirLookAndFeel.h"

#include <juce_audio_utils/juce_audio_utils.h>

// The plug-in window: a painted header, the preset box, the output meter, a grid of captioned
// controls, one per parameter, and the on-screen keyboard. Fixed at 720 x 400 for the fourteen
// parameters (two rows of seven).
// Painting is cached: the window's last frame is kept, and only what asked to repaint since is
// drawn afresh (see rir::ui::FrameCache); with nothing moving, nothing is drawn.
class OrganEditor : public juce::AudioProcessorEditor, private juce::Timer
{
public:
    static constexpr int cellWidth = 86;
    static constexpr int cellHeight = 90;

    explicit OrganEditor (const EditorConnection& organ);
    ~OrganEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // Off: every repaint draws everything from scratch, with no cache and nothing marked opaque.
    // Kept as the reference the cached painting is compared and timed against.
    void setCachedPainting (bool shouldCache);
    bool isCachedPainting() const noexcept { return frameCache != nullptr; }

    // Every part of the window paints with this theme from now on, and draws again at once.
    void setTheme (const rir::ui::Theme& theme);
    const rir::ui::Theme& getTheme() const noexcept { return lnf.getTheme(); }

    // A knob's context menu for MIDI learn (right-click, or the platform's context click), and
    // what choosing one of its items does; the menu is shown asynchronously with these two.
    juce::PopupMenu midiLearnMenu (Params::Index parameter) const { return learnMenu.menuFor (parameter); }
    void chooseMidiLearnItem (Params::Index parameter, int item);

    PresetSelector& getPresetSelector() noexcept { return presetSelector; }
    rir::ui::PresetBox& getPresetBox() noexcept { return presetSelector.box(); }
    rir::ui::PresetNameField& getPresetNameField() noexcept { return presetSelector.nameField(); }

    bool keyPressed (const juce::KeyPress& key) override;
    void parentHierarchyChanged() override;
    void lookAndFeelChanged() override;

    // What a screen reader calls a parameter's knob: the host's name, drawbars as such
    // ("16' drawbar", "Percussion").
    static juce::String accessibleName (Params::Index parameter);

    // A group named after the instrument, holding the controls in reading order.
    std::unique_ptr<juce::AccessibilityHandler> createAccessibilityHandler() override;

private:
    // Tab on the window itself, with no control focused (as a standalone window opens), enters
    // the editor at its first control and Shift+Tab at its last: the framework moves the focus
    // on with Tab only from a focused control. Listens on the window, which gets those keys.
    struct TabIntoEditor : juce::KeyListener
    {
        explicit TabIntoEditor (OrganEditor& e) : editor (e) {}
        bool keyPressed (const juce::KeyPress& key, juce::Component*) override { return editor.enterWithTab (key); }
        OrganEditor& editor;
    };

    bool enterWithTab (const juce::KeyPress& key);

    void timerCallback() override;
    void paintBackground (juce::Graphics& g) const;
    void buildControls();
    void showMidiLearnMarks();

    std::vector<std::unique_ptr<rir::ui::LabeledKnob>> controls; // one knob per parameter row
    EditorConnection organ;
    KnobLearnMenu learnMenu { organ.midiLearn };
    rir::ui::RirLookAndFeel lnf;
    PresetSelector presetSelector;
    rir::ui::MeterComponent meter;
    rir::ui::OnScreenKeyboard keyboard;

    rir::ui::FrameCache* frameCache = nullptr; // owned by the component once installed
    juce::Image background;                    // background and header, at backgroundScale
    int backgroundScale = 0;
    int shownMidiLearnRevision = -1;

    TabIntoEditor tabIntoEditor { *this };
    juce::Component::SafePointer<juce::Component> tabWindow; // where tabIntoEditor listens

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (OrganEditor)
};
