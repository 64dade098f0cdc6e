#include "plugin/standalone/MidiInputSettingsText.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace MidiInputSettingsText
{

namespace
{
    // The value is one line of space-separated tokens: this tag, then "1:<identifier>" for an
    // input the user has on and "0:<identifier>" for one switched off. Identifiers are written
    // as UTF-8 with every byte outside printable ASCII, '%' and the space as %XX, so that any
    // name a driver gives (Windows device paths, spaces, quotes, non-Latin text) survives the
    // settings file's XML unchanged.
    constexpr const char* formatTag = "ruv-midi-inputs/1";

    bool keptAsIs (unsigned char c) { return c > 0x20 && c < 0x7f && c != '%'; }

    juce::String encode (const juce::String& identifier)
    {
        static constexpr const char* hex = "0123456789ABCDEF";
        juce::String result;
        for (auto* p = identifier.toRawUTF8(); *p != 0; ++p)
        {
            const auto c = (unsigned char) *p;
            if (keptAsIs (c))
                result << (char) c;
            else
                result << '%' << hex[c >> 4] << hex[c & 15];
        }
        return result;
    }

    int hexValue (char c)
    {
        if (c >= '0' && c <= '9') return c - '0';
        if (c >= 'A' && c <= 'F') return c - 'A' + 10;
        if (c >= 'a' && c <= 'f') return c - 'a' + 10;
        return -1;
    }

    // The identifier, or none when the token is not one written here.
    std::optional<juce::String> decode (const char* begin, const char* end)
    {
        std::string bytes;
        for (auto* p = begin; p < end; ++p)
        {
            if (*p != '%')
            {
                if (! keptAsIs ((unsigned char) *p))
                    return std::nullopt;
                bytes.push_back (*p);
                continue;
            }

            const auto high = end - p > 2 ? hexValue (p[1]) : -1;
            const auto low = end - p > 2 ? hexValue (p[2]) : -1;
            if (high < 0 || low < 0 || (high == 0 && low == 0)) // a NUL cannot be in a juce::String
                return std::nullopt;
            bytes.push_back ((char) (high * 16 + low));
            p += 2;
        }

        if (bytes.empty() || ! juce::CharPointer_UTF8::isValidString (bytes.data(), (int) bytes.size()))
            return std::nullopt;
        return juce::String::fromUTF8 (bytes.data(), (int) bytes.size());
    }
}

std::optional<std::vector<Entry>> parse (const juce::String& text)
{
    const auto* p = text.toRawUTF8();
    const auto* const end = p + std::strlen (p);

    // Tokens split at single spaces. An empty token (two spaces, a leading or trailing one) is
    // not something this class writes; nor is more than the limit, which also bounds the work
    // on an absurdly long value.
    std::vector<std::pair<const char*, const char*>> tokens;
    for (const auto* start = p;; ++p)
    {
        if (p < end && *p != ' ')
            continue;
        if (p == start || tokens.size() > maxEntries)
            return std::nullopt;
        tokens.emplace_back (start, p);
        if (p == end)
            break;
        start = p + 1;
    }

    if (std::string (tokens.front().first, tokens.front().second) != formatTag)
        return std::nullopt;

    std::vector<Entry> entries;
    for (auto token = tokens.begin() + 1; token != tokens.end(); ++token)
    {
        const auto [begin, stop] = *token;
        if (stop - begin < 3 || (begin[0] != '0' && begin[0] != '1') || begin[1] != ':')
            return std::nullopt;

        auto identifier = decode (begin + 2, stop);
        if (! identifier.has_value())
            return std::nullopt;

        const auto duplicate = std::any_of (entries.begin(), entries.end(),
                                            [&] (const Entry& e) { return e.identifier == *identifier; });
        if (duplicate)
            return std::nullopt;

        entries.push_back ({ *identifier, begin[0] == '1' });
    }

    return entries;
}

juce::String format (const std::vector<Entry>& entries)
{
    juce::String text (formatTag);
    for (const auto& entry : entries)
        text << ' ' << (entry.on ? '1' : '0') << ':' << encode (entry.identifier);
    return text;
}

} // namespace MidiInputSettingsText
