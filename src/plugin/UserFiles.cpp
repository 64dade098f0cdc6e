#include "plugin/UserFiles.h"

#include <filesystem>

#if ! JUCE_WINDOWS
 #include <cerrno>
 #include <fcntl.h>
 #include <sys/stat.h>
 #include <unistd.h>
#endif

namespace UserFiles
{
namespace
{
    // Reads until the end or one byte past the bound, so a file that holds more than maxBytes is
    // told apart from one that fills it exactly. readSome returns the bytes it read, 0 at the end,
    // below 0 on an error.
    template <typename ReadSome>
    std::optional<juce::MemoryBlock> readUpTo (size_t maxBytes, ReadSome&& readSome)
    {
        juce::MemoryBlock bytes (maxBytes + 1);
        size_t total = 0;
        while (total <= maxBytes)
        {
            const auto got = readSome (static_cast<char*> (bytes.getData()) + total, maxBytes + 1 - total);
            if (got < 0)
                return std::nullopt;
            if (got == 0)
                break;
            total += (size_t) got;
        }
        if (total > maxBytes)
            return std::nullopt;
        bytes.setSize (total);
        return bytes;
    }
}

bool isRegularFile (const juce::File& file)
{
    std::error_code error;
    return std::filesystem::is_regular_file (std::filesystem::status (std::filesystem::u8path (file.getFullPathName().toStdString()), error));
}

std::optional<juce::MemoryBlock> read (const juce::File& file, size_t maxBytes)
{
    // Looked at before it is opened: opening some devices is itself an act (a modem, a tape).
    if (! isRegularFile (file))
        return std::nullopt;

   #if JUCE_WINDOWS
    juce::FileInputStream stream (file);
    if (! stream.openedOk())
        return std::nullopt;
    return readUpTo (maxBytes, [&stream] (char* data, size_t size) { return stream.read (data, (int) size); });
   #else
    // Without blocking, and looked at again once open: what stands under the name may have been
    // swapped for a pipe since.
    const int descriptor = ::open (file.getFullPathName().toRawUTF8(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
    if (descriptor < 0)
        return std::nullopt;

    std::optional<juce::MemoryBlock> bytes;
    if (struct stat opened {}; ::fstat (descriptor, &opened) == 0 && S_ISREG (opened.st_mode))
        bytes = readUpTo (maxBytes, [descriptor] (char* data, size_t size)
        {
            ssize_t got;
            do
                got = ::read (descriptor, data, size);
            while (got < 0 && errno == EINTR);
            return got;
        });
    ::close (descriptor);
    return bytes;
   #endif
}

} // namespace UserFiles
