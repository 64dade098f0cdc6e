#pragma once

#include <juce_core/juce_core.h>

#include <optional>

// Files read from folders other programs fill: the presets folder (a sync client, an unpacked
// preset pack, a person) and the standalone program's settings. Anything can stand there under a
// file's name: a named pipe (opening it to read waits for a writer), a link to a device that never
// ends (/dev/zero), a file that grows while it is read. Only a regular file, once links are
// followed, is read; it is opened without blocking and read no further than a bound, whatever size
// the file system reports, so nothing there can stall or flood the thread that reads it.
namespace UserFiles
{
    // A regular file once links are followed: not a folder, pipe, device or socket, nor a link
    // that leads nowhere or to anything but a regular file.
    bool isRegularFile (const juce::File& file);

    // The file's bytes; none when it is not a regular file, cannot be opened or read, or holds
    // more than maxBytes.
    std::optional<juce::MemoryBlock> read (const juce::File& file, size_t maxBytes);
}
