#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>

// A preset folder of the test's own, empty, which every instance created while it lives uses
// (through RUV_AZOZU_PRESETS), so tests never see the user's presets or each other's.
struct PresetFolder
{
    PresetFolder()
    {
        folder.createDirectory();
        previous = juce::SystemStats::getEnvironmentVariable ("RUV_AZOZU_PRESETS", {});
        setVariable (folder.getFullPathName());
    }

    ~PresetFolder()
    {
        setVariable (previous);
        folder.deleteRecursively();
    }

    juce::File file (const juce::String& name) const { return folder.getChildFile (name); }

    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("ruv-presets-", {}, false);
    juce::String previous;

private:
    static void setVariable (const juce::String& value)
    {
       #if JUCE_WINDOWS
        _putenv_s ("RUV_AZOZU_PRESETS", value.toRawUTF8());
       #else
        if (value.isEmpty())
            unsetenv ("RUV_AZOZU_PRESETS");
        else
            setenv ("RUV_AZOZU_PRESETS", value.toRawUTF8(), 1);
       #endif
    }
};
