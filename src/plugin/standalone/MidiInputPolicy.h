#pragma once

#include "plugin/standalone/MidiInputSettingsText.h"

#include <juce_core/juce_core.h>

#include <optional>
#include <vector>

// Which MIDI inputs the standalone program opens. An input never seen before is opened once; an
// input seen before keeps the user's last choice, on or off, across restarts, unplugging and
// replugging. Plain data in and out: the caller owns the device manager and the settings.
//
// Each round: look() at the inputs present (with whether the device manager has each open), do
// the steps it returns, then settle() with the states that result. Only a change between a
// settle() and the next look() counts as the user's: an open that failed is not a switch-off.
class MidiInputPolicy
{
public:
    // The settings key the memory is kept under.
    static constexpr const char* settingsKey = "ruvMidiInputs";

    // More than this many remembered inputs is not a setup but a broken value; when recording a
    // new input at the limit, the oldest input not present is forgotten.
    static constexpr size_t maxRemembered = MidiInputSettingsText::maxEntries;

    struct Input
    {
        juce::String identifier;
        bool open = false;
    };

    enum class Action
    {
        open,   // enable it (it is closed now)
        reopen  // close and enable again: it came back while the manager still holds its old handle
    };

    struct Step
    {
        juce::String identifier;
        Action action;

        bool operator== (const Step& other) const { return identifier == other.identifier && action == other.action; }
    };

    // The memory from its settings text. Text this class did not write (empty, a broken or
    // foreign value) counts as nothing seen.
    explicit MidiInputPolicy (const juce::String& settingsText = {});

    std::vector<Step> look (const std::vector<Input>& present);
    void settle (const std::vector<Input>& present);

    // The memory as settings text: every input seen, in the order first seen, with its choice.
    juce::String settingsText() const;

    // The remembered choice for an input (true: the user has it on), none if never seen.
    std::optional<bool> choiceFor (const juce::String& identifier) const;
    size_t rememberedCount() const { return memory.size(); }

private:
    using Entry = MidiInputSettingsText::Entry;

    Entry* find (const juce::String& identifier);
    void remember (const juce::String& identifier, const juce::StringArray& presentNow);

    std::vector<Entry> memory;                 // oldest first
    std::vector<Input> settled;                // the states after our last round's own steps
    bool looked = false;
};
