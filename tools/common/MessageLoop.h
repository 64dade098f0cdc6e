#pragma once

#include <juce_events/juce_events.h>

namespace juce
{
    // The Linux message loop's single step, which JUCE declares only inside its own sources.
    bool dispatchNextMessageOnSystemQueue (bool returnIfNoPendingMessages);
}

namespace test
{
    // The plug-in's JUCE build has no modal loops (no runDispatchLoopUntil), so pump the
    // message queue with the framework's own single-step dispatcher until the condition holds
    // (generous time limits: X round trips are slow on a busy machine).
    template <typename Condition>
    bool dispatchUntil (Condition condition, int timeoutMs = 5000)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) timeoutMs;
        while (! condition())
        {
            if (juce::Time::getMillisecondCounter() > end)
                return false;
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
        }
        return true;
    }

    // Dispatches messages for the given time, whatever they are.
    inline void pumpMessages (int milliseconds)
    {
        const auto end = juce::Time::getMillisecondCounter() + (juce::uint32) milliseconds;
        while (juce::Time::getMillisecondCounter() < end)
            if (! juce::dispatchNextMessageOnSystemQueue (true))
                juce::Thread::sleep (1);
    }
}
