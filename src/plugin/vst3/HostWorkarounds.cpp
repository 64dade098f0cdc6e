#include "plugin/vst3/HostWorkarounds.h"

HostWorkarounds::HostWorkarounds (juce::AudioProcessorValueTreeState& stateToGuard) : state (stateToGuard) {}

void HostWorkarounds::programChosen()
{
    // Chosen on the plug-in's message thread (the editor's box, or a host there): the host is told,
    // and the VST3 client moves its program parameter and has the host re-read the parameters.
    if (juce::MessageManager::existsAndIsCurrentThread())
    {
        state.processor.updateHostDisplay (juce::AudioProcessor::ChangeDetails().withProgramChanged (true));
        return;
    }

    // Chosen from another thread (a host's program list, before an editor has attached the
    // plug-in to the host's loop on Linux): the host set the program itself. JUCE 7.0.5's VST3
    // client holds the values back and sends them after the next block, and telling the host now
    // would call it from the wrong thread.
   #if JUCE_MAJOR_VERSION == 7
    programValuesHeldBack = true;
   #endif
}

void HostWorkarounds::stateRestored()
{
   #if JUCE_MAJOR_VERSION == 7
    if (programValuesHeldBack)
        restoreAfterHeldBackValues = true;
   #endif
}

void HostWorkarounds::programQueried()
{
   #if JUCE_MAJOR_VERSION == 7
    // JUCE 7.0.5's VST3 client ignores every parameter change during our setStateInformation, so
    // the restore itself cannot replace the held-back values. Right after it, the client's
    // controller asks for the current program while it takes the restored values, from the
    // host's thread: told the current values again now, the client holds those back in place of
    // the program's, and the next block sends the restored values. Only the current values are
    // sent: nothing changes. This getter is the one call in between, so it is where this lives.
    if (restoreAfterHeldBackValues.exchange (false))
        for (auto* parameter : state.processor.getParameters())
            parameter->sendValueChangedMessageToListeners (parameter->getValue());
   #endif
}

void HostWorkarounds::blockProcessed() noexcept
{
   #if JUCE_MAJOR_VERSION == 7
    // The block's end sends whatever the client held back: nothing is left to undo.
    programValuesHeldBack.store (false, std::memory_order_relaxed);
    restoreAfterHeldBackValues.store (false, std::memory_order_relaxed);
   #endif
}

bool HostWorkarounds::programChangeArrivesAsController127 (juce::AudioProcessor::WrapperType wrapper) noexcept
{
    // The client's option is on unless a build turns it off (the wrapper's default is 1).
   #if JUCE_MAJOR_VERSION == 7 && (! defined (JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS) || JUCE_VST3_EMULATE_MIDI_CC_WITH_PARAMETERS)
    return wrapper == juce::AudioProcessor::wrapperType_VST3;
   #else
    juce::ignoreUnused (wrapper);
    return false;
   #endif
}
