#include "plugin/state/SafeTreeReader.h"

namespace SafeTreeReader
{
namespace
{
    // Deeper than any state this plug-in writes (root and one level of children), by far.
    constexpr int maxDepth = 32;

    // Value type markers of the framework's var encoding.
    enum Marker : juce::uint8 { intMarker = 1, boolTrue = 2, boolFalse = 3, doubleMarker = 4,
                                stringMarker = 5, int64Marker = 6, arrayMarker = 7, binaryMarker = 8 };

    // Strict UTF-8 (RFC 3629): no stray continuation bytes, no truncated or overlong sequences,
    // no surrogates, nothing above U+10FFFF. The framework keeps a malformed name as raw bytes
    // but writes it back by its decoded length, which loses the terminator: the next save would
    // not read back as the same tree.
    bool isValidUtf8 (const juce::uint8* text, size_t length)
    {
        size_t i = 0;

        while (i < length)
        {
            const auto lead = text[i];

            if (lead < 0x80)
            {
                ++i;
                continue;
            }

            size_t numContinuations = 0;
            juce::uint32 codePoint = 0, smallest = 0;

            if      ((lead & 0xe0) == 0xc0) { numContinuations = 1; codePoint = lead & 0x1fu; smallest = 0x80; }
            else if ((lead & 0xf0) == 0xe0) { numContinuations = 2; codePoint = lead & 0x0fu; smallest = 0x800; }
            else if ((lead & 0xf8) == 0xf0) { numContinuations = 3; codePoint = lead & 0x07u; smallest = 0x10000; }
            else                            return false;

            if (numContinuations >= length - i)
                return false;

            for (size_t k = 1; k <= numContinuations; ++k)
            {
                const auto next = text[i + k];
                if ((next & 0xc0) != 0x80)
                    return false;
                codePoint = (codePoint << 6) | (next & 0x3fu);
            }

            if (codePoint < smallest || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
                return false;

            i += numContinuations + 1;
        }

        return true;
    }

    // Walks the encoding as the framework's reader does, failing instead of reading past the end.
    class Walker
    {
    public:
        Walker (const void* data, size_t size) : bytes (static_cast<const juce::uint8*> (data)), end (size) {}

        bool tree (int depth)
        {
            if (depth > maxDepth || ! name())
                return false;

            int numProperties = 0;
            if (! count (numProperties))
                return false;

            for (int i = 0; i < numProperties; ++i)
                if (! name() || ! value (depth + 1))
                    return false;

            int numChildren = 0;
            if (! count (numChildren))
                return false;

            for (int i = 0; i < numChildren; ++i)
                if (! tree (depth + 1))
                    return false;

            return true;
        }

    private:
        const juce::uint8* bytes;
        size_t end;
        size_t position = 0;

        size_t remaining() const { return end - position; }

        bool skip (size_t n)
        {
            if (n > remaining())
                return false;
            position += n;
            return true;
        }

        // A zero-terminated string; length excludes the terminator.
        bool string (size_t& length)
        {
            for (size_t i = position; i < end; ++i)
            {
                if (bytes[i] == 0)
                {
                    length = i - position;
                    position = i + 1;
                    return true;
                }
            }
            return false;
        }

        // A type or property name: not empty, and text the framework writes back unchanged.
        bool name()
        {
            const size_t start = position;
            size_t length = 0;
            return string (length) && length > 0 && isValidUtf8 (bytes + start, length);
        }

        bool compressedInt (int& result)
        {
            if (! skip (1))
                return false;

            const auto sizeByte = bytes[position - 1];
            const int numBytes = sizeByte & 0x7f;
            if (numBytes > 4 || (size_t) numBytes > remaining())
                return false;

            juce::uint32 magnitude = 0;
            for (int i = 0; i < numBytes; ++i)
                magnitude |= (juce::uint32) bytes[position + (size_t) i] << (8 * i);
            position += (size_t) numBytes;

            if (magnitude > 0x7fffffffu)
                return false;

            result = (sizeByte & 0x80) != 0 ? -(int) magnitude : (int) magnitude;
            return true;
        }

        // A count of items that each take at least one byte: never more than the bytes left.
        bool count (int& result)
        {
            return compressedInt (result) && result >= 0 && (size_t) result <= remaining();
        }

        bool value (int depth)
        {
            int numBytes = 0;
            if (depth > maxDepth || ! compressedInt (numBytes) || numBytes < 0 || (size_t) numBytes > remaining())
                return false;

            if (numBytes == 0)
                return true;

            const auto marker = bytes[position++];
            const auto payload = (size_t) numBytes - 1;

            switch (marker)
            {
                case intMarker:    return skip (4);
                case int64Marker:  return skip (8);
                case doubleMarker: return skip (8);
                case boolTrue:
                case boolFalse:    return true;
                case arrayMarker:
                {
                    int numElements = 0;
                    if (! count (numElements))
                        return false;
                    for (int i = 0; i < numElements; ++i)
                        if (! value (depth + 1))
                            return false;
                    return true;
                }
                case stringMarker:
                case binaryMarker:
                default:           return skip (payload);
            }
        }
    };
}

bool isWellFormed (const void* data, size_t numBytes)
{
    if (data == nullptr || numBytes == 0)
        return false;

    return Walker (data, numBytes).tree (0);
}

juce::ValueTree read (const void* data, size_t numBytes)
{
    if (! isWellFormed (data, numBytes))
        return {};

    return juce::ValueTree::readFromData (data, numBytes);
}

} // namespace SafeTreeReader
