#pragma once

#include <juce_core/juce_core.h>

#include <cstdlib>
#include <filesystem>

#if ! JUCE_WINDOWS
 #include <sys/stat.h>
#endif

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

    // What another program can leave under a file's name: a named pipe, a link (to a device, to
    // somewhere else, to nothing). False where this platform cannot make it: Windows folders hold
    // no named pipes, and links there need a privilege.
    bool addPipe (const juce::String& name) const
    {
       #if JUCE_WINDOWS
        juce::ignoreUnused (name);
        return false;
       #else
        return mkfifo (file (name).getFullPathName().toRawUTF8(), 0644) == 0;
       #endif
    }

    bool addLink (const juce::String& name, const juce::String& target) const
    {
       #if JUCE_WINDOWS
        juce::ignoreUnused (name, target);
        return false;
       #else
        std::error_code error;
        std::filesystem::create_symlink (std::filesystem::u8path (target.toStdString()),
                                         std::filesystem::u8path (file (name).getFullPathName().toStdString()), error);
        return ! error;
       #endif
    }

    // Named at random: ctest runs each test in a process of its own, side by side, and a name
    // counted up from the ones already there would be taken by two of them at once.
    const juce::File folder = juce::File::getSpecialLocation (juce::File::tempDirectory)
                                  .getNonexistentChildFile ("ruv-presets-" + juce::String::toHexString (juce::Random::getSystemRandom().nextInt64()), {}, false);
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
