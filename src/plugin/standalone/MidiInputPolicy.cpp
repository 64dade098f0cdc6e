#include "plugin/standalone/MidiInputPolicy.h"

#include <algorithm>

MidiInputPolicy::MidiInputPolicy (const juce::String& settingsText)
{
    if (auto entries = MidiInputSettingsText::parse (settingsText))
        memory = std::move (*entries);
}

juce::String MidiInputPolicy::settingsText() const { return MidiInputSettingsText::format (memory); }

std::optional<bool> MidiInputPolicy::choiceFor (const juce::String& identifier) const
{
    for (const auto& entry : memory)
        if (entry.identifier == identifier)
            return entry.on;
    return std::nullopt;
}

MidiInputPolicy::Entry* MidiInputPolicy::find (const juce::String& identifier)
{
    for (auto& entry : memory)
        if (entry.identifier == identifier)
            return &entry;
    return nullptr;
}

void MidiInputPolicy::remember (const juce::String& identifier, const juce::StringArray& presentNow)
{
    if (memory.size() >= maxRemembered)
    {
        auto gone = std::find_if (memory.begin(), memory.end(),
                                  [&] (const Entry& e) { return ! presentNow.contains (e.identifier); });
        memory.erase (gone != memory.end() ? gone : memory.begin());
    }
    memory.push_back ({ identifier, true });
}

std::vector<MidiInputPolicy::Step> MidiInputPolicy::look (const std::vector<Input>& present)
{
    // An empty identifier means "every input" to the device manager; never ours to open.
    juce::StringArray presentNow;
    for (const auto& input : present)
        if (input.identifier.isNotEmpty())
            presentNow.addIfNotAlreadyThere (input.identifier);

    auto settledState = [this] (const juce::String& identifier) -> const Input*
    {
        for (const auto& input : settled)
            if (input.identifier == identifier)
                return &input;
        return nullptr;
    };

    std::vector<Step> steps;
    juce::StringArray done;
    for (const auto& input : present)
    {
        const auto& id = input.identifier;
        if (id.isEmpty() || done.contains (id))
            continue;
        done.add (id);

        auto* entry = find (id);
        if (entry == nullptr)
        {
            // Never seen: opened once, and remembered as on.
            remember (id, presentNow);
            if (! input.open)
                steps.push_back ({ id, Action::open });
        }
        else if (const auto* before = settledState (id))
        {
            // Here since the last round: a change since then is the user's, in the settings.
            if (input.open != before->open)
                entry->on = input.open;
        }
        else if (entry->on || input.open)
        {
            // Arrived (at start, or plugged in again) and the user has it on; the manager having
            // it open from its own saved setup counts as the same choice.
            entry->on = true;
            if (! input.open)
                steps.push_back ({ id, Action::open });
            else if (looked)
                steps.push_back ({ id, Action::reopen });
        }
        // Arrived and switched off by the user: left off.
    }

    looked = true;
    return steps;
}

void MidiInputPolicy::settle (const std::vector<Input>& present)
{
    settled = present;
}
