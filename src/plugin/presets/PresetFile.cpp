/*
 * Converts a preset to and from the JSON text of its file, and turns a preset name into a file
 * name. Reading refuses text that is too long, nests too deep, fails to parse, or has another
 * format name or version. It then keeps only the fields that pass their own checks, so a partly
 * damaged preset still loads what is usable.
 */
#include "plugin/presets/PresetFile.h"

#include <cmath>

namespace PresetFile
{
namespace
{
    constexpr const char* formatName = "RUV AZOZU preset";
    constexpr int maxNameLength = 64;

    const juce::Identifier formatKey ("format"), versionKey ("version"), nameKey ("name"), programKey ("program"),
                           valuesKey ("values");

    // Booleans and strings are not numbers here, so a value of true or "1" is skipped.
    bool isNumber (const juce::var& value) { return value.isInt() || value.isInt64() || value.isDouble(); }

    // A preset nests two deep (the values in the root). The framework's parser descends once per
    // level on the stack, and 64 KB of brackets (60,000 levels) overflows a thread's 8 MB: text
    // nested deeper than this is no preset and is never parsed.
    constexpr int maxNesting = 64;

    // Brackets inside strings are not counted, and an escaped quote does not end a string:
    // {"a":"[[\"{"} reaches depth 1 only.
    bool nestsTooDeep (const juce::String& text)
    {
        int depth = 0;
        bool inString = false, escaped = false;
        for (auto p = text.getCharPointer(); ! p.isEmpty(); ++p)
        {
            const auto c = *p;
            if (inString)
            {
                if (escaped)
                    escaped = false;
                else if (c == '\\')
                    escaped = true;
                else if (c == '"')
                    inString = false;
            }
            else if (c == '"')
                inString = true;
            else if ((c == '{' || c == '[') && ++depth > maxNesting)
                return true;
            else if (c == '}' || c == ']')
                --depth;
        }
        return false;
    }
}

juce::String toText (const Preset& preset)
{
    auto* values = new juce::DynamicObject();
    for (size_t row = 0; row < Params::count; ++row)
        if (preset.values[row].has_value())
            values->setProperty (Params::table[row].id, (double) *preset.values[row]);

    auto* root = new juce::DynamicObject();
    root->setProperty (formatKey, formatName);
    root->setProperty (versionKey, formatVersion);
    root->setProperty (nameKey, preset.name);
    if (preset.program.has_value())
        root->setProperty (programKey, *preset.program);
    root->setProperty (valuesKey, juce::var (values));

    return juce::JSON::toString (juce::var (root)) + "\n";
}

std::optional<Preset> fromText (const juce::String& text)
{
    juce::var root;
    // The cheap checks come first, so oversized or deeply nested text never reaches the recursive
    // parser.
    if (text.length() > maxFileBytes || nestsTooDeep (text) || juce::JSON::parse (text, root).failed() || ! root.isObject())
        return std::nullopt;

    // The version is compared as a number, so when formatVersion is 2, both 2 and 2.0 match.
    if (root[formatKey].toString() != formatName || ! isNumber (root[versionKey])
        || (double) root[versionKey] != (double) formatVersion)
        return std::nullopt;

    const auto* values = root[valuesKey].getDynamicObject();
    if (values == nullptr)
        return std::nullopt;

    Preset preset;
    if (root[nameKey].isString())
        preset.name = root[nameKey].toString().trim().substring (0, maxNameLength);

    // A program outside firstUserProgram..lastProgram, or one with a fraction such as 4.5, is
    // dropped, but the preset itself still loads.
    if (const auto program = root[programKey]; isNumber (program))
    {
        const double number = program;
        if (number >= firstUserProgram && number <= lastProgram && number == std::floor (number))
            preset.program = (int) number;
    }

    for (size_t row = 0; row < Params::count; ++row)
    {
        const auto value = values->getProperty (Params::table[row].id);
        if (! isNumber (value) || ! std::isfinite ((double) value))
            continue;
        const auto& spec = Params::table[row];
        // Out-of-range values are clamped rather than refused: 1.7 for a row whose range is 0..1
        // is read as 1.
        preset.values[row] = (float) juce::jlimit ((double) spec.minimum, (double) spec.maximum, (double) value);
    }

    return preset;
}

juce::String safeFileName (const juce::String& name)
{
    juce::String safe;
    for (auto p = name.getCharPointer(); ! p.isEmpty(); ++p)
    {
        const auto c = *p;
        // Control characters, DEL and characters some file systems forbid become '_'. For example,
        // "A/B: mix." becomes "A_B_ mix.", and then "A_B_ mix" once its trailing dots and spaces
        // are dropped.
        const bool refused = c < 32 || c == 127 || juce::String ("/\\:*?\"<>|").containsChar (c);
        safe << (refused ? juce::juce_wchar ('_') : c);
    }

    safe = safe.substring (0, maxNameLength).trim();
    while (safe.endsWithChar ('.') || safe.endsWithChar (' '))
        safe = safe.dropLastCharacters (1);

    // Windows keeps these names for devices, with any extension after them.
    static const juce::StringArray reserved { "CON", "PRN", "AUX", "NUL",
                                              "COM1", "COM2", "COM3", "COM4", "COM5", "COM6", "COM7", "COM8", "COM9",
                                              "LPT1", "LPT2", "LPT3", "LPT4", "LPT5", "LPT6", "LPT7", "LPT8", "LPT9" };
    // Compared without case on the part before the first dot, so "con.txt" becomes "_con.txt".
    if (reserved.contains (safe.upToFirstOccurrenceOf (".", false, false).trim(), true))
        safe = "_" + safe;

    // A name left empty, such as "...", gives "Preset".
    return safe.isEmpty() ? juce::String ("Preset") : safe;
}

} // namespace PresetFile
