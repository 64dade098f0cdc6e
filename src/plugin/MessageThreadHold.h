#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <optional>

// The framework's LV2 client creates, restores, saves and deletes the organ on the host's own
// thread while a message thread of its own runs the organ's timers (the parameter tree's flush,
// the forwarding of moves to the host, the presets folder's look). Held around such a call, that
// thread stops between two messages until the call is done, so no timer runs beside a restore or
// into a part being destroyed. The other clients call on the message thread (or make the host's
// thread the message thread), and a host may wait there for the calling thread: nothing is held.
class MessageThreadHold
{
public:
    explicit MessageThreadHold (juce::AudioProcessor::WrapperType wrapper)
    {
        if (wrapper == juce::AudioProcessor::wrapperType_LV2 && ! juce::MessageManager::existsAndIsCurrentThread()
            && juce::MessageManager::getInstanceWithoutCreating() != nullptr)
            lock.emplace();
    }

    bool isHeld() const noexcept { return lock.has_value(); }

private:
    std::optional<juce::MessageManagerLock> lock;
};
