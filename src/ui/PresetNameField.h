#pragma once

#include "ui/FocusRing.h"
#include "ui/RirLookAndFeel.h"

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>

namespace rir::ui
{

// Asks for a preset's name inside the editor: a text field with Save and Cancel, drawn by the
// editor itself, so it works in every host (no window of its own, no modal loop). Enter saves,
// Escape cancels; the field takes the keyboard when it opens and a screen reader is told.
class PresetNameField : public juce::Component,
                        private juce::Timer
{
public:
    PresetNameField()
    {
        setTitle ("Preset name");
        setFocusContainerType (FocusContainerType::focusContainer);
        setWantsKeyboardFocus (false);
        setVisible (false);

        text.setTitle ("Preset name");
        text.setSelectAllWhenFocused (true);
        text.setInputRestrictions (64);
        text.onReturnKey = [this] { finish (true); };
        text.onEscapeKey = [this] { finish (false); };
        save.onClick = [this] { finish (true); };
        cancel.onClick = [this] { finish (false); };

        for (auto* child : std::initializer_list<juce::Component*> { &text, &save, &cancel })
            addAndMakeVisible (child);
    }

    // Opens with this text; onName gets the name when the user saves (never an empty one).
    void ask (const juce::String& question, const juce::String& initialName, std::function<void (const juce::String&)> onName)
    {
        prompt = question;
        whenNamed = std::move (onName);
        text.setText (initialName, false);
        setVisible (true);
        toFront (false);
        keepKeyboard();
        startTimer (100);
        juce::AccessibilityHandler::postAnnouncement (question + ": type a name, Enter saves, Escape cancels",
                                                      juce::AccessibilityHandler::AnnouncementPriority::high);
        repaint();
    }

    bool isAsking() const noexcept { return isVisible(); }
    const juce::String& getPrompt() const noexcept { return prompt; }

    // Saves with the text typed (true) or cancels; an empty name saves nothing.
    void finish (bool saving)
    {
        const auto name = text.getText().trim();
        if (saving && name.isEmpty())
            return;

        stopTimer();
        setVisible (false);
        auto callback = std::move (whenNamed);
        whenNamed = nullptr;
        if (saving && callback != nullptr)
            callback (name);
    }

    void paint (juce::Graphics& g) override
    {
        const auto& theme = themeOf (*this);
        const auto area = getLocalBounds().toFloat().reduced (0.5f);
        g.setColour (theme.panel);
        g.fillRoundedRectangle (area, 4.0f);
        g.setColour (theme.accent);
        g.drawRoundedRectangle (area, 4.0f, 1.0f);
        g.setColour (theme.textDim);
        g.setFont (monoFont (theme.sizeS, true));
        g.drawText (prompt.toUpperCase(), getLocalBounds().reduced (10, 4).removeFromTop (14), juce::Justification::centredLeft, true);
    }

    void resized() override
    {
        auto area = getLocalBounds().reduced (10, 4);
        area.removeFromTop (16);
        cancel.setBounds (area.removeFromRight (70).reduced (2));
        save.setBounds (area.removeFromRight (70).reduced (2));
        text.setBounds (area.reduced (2));
    }

    juce::TextEditor text;
    juce::TextButton save { "Save" }, cancel { "Cancel" };

private:
    juce::String prompt;

    // The typing goes to the field while it asks. Its window may not have the keyboard when the
    // field opens (the menu chosen while the host's window had it): the field takes the keys as
    // soon as its window gets them, unless one of its own buttons has them.
    void keepKeyboard()
    {
        auto* peer = getPeer();
        if (isShowing() && peer != nullptr && peer->isFocused() && ! hasKeyboardFocus (true))
            text.grabKeyboardFocus();
    }

    void timerCallback() override { keepKeyboard(); }

    std::function<void (const juce::String&)> whenNamed;
};

} // namespace rir::ui
