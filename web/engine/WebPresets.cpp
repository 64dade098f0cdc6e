#include "WebPresets.h"

#include "engine/ParameterTable.h"
#include "plugin/presets/PresetFile.h"

#include <algorithm>
#include <cmath>

namespace
{
    char buffer[PresetFile::maxFileBytes + 1];

    struct Current
    {
        PresetFile::Preset preset;
        std::string name;           // the preset's name as UTF-8, for ruv_preset_name
        juce::MemoryBlock text;     // the last text written, terminated
        std::string fileName;
    };

    Current& current()
    {
        static Current state;
        return state;
    }

    juce::String bufferText (int length, int offset = 0)
    {
        // As the plug-in's folder reads a file: its bytes as UTF-8.
        offset = std::clamp (offset, 0, (int) PresetFile::maxFileBytes);
        length = std::clamp (length, 0, (int) PresetFile::maxFileBytes - offset);
        return juce::MemoryBlock (buffer + offset, (size_t) length).toString();
    }

    void setPreset (PresetFile::Preset preset)
    {
        auto& state = current();
        state.preset = std::move (preset);
        state.name = state.preset.name.toStdString();
    }

    bool isRow (int row) { return row >= 0 && row < (int) Params::count; }

    // JUCE's JSON parser recurses once per nested array or object: 64 KB of "[" overflows an 8 MB
    // native stack (measured: 60,000 levels crash, 40,000 do not), and a browser's wasm call stack
    // much sooner (measured in node: 3,000 levels parse, 5,000 throw out of the module midway, its
    // stack pointer left where it was). A preset is two levels deep; text nested deeper than this
    // is refused before it is parsed.
    constexpr int maxNesting = 1000;

    bool nestsTooDeep (const char* text, int length)
    {
        int depth = 0;
        bool inString = false, escaped = false;
        for (int i = 0; i < length; ++i)
        {
            const char c = text[i];
            if (inString)
            {
                if (escaped) escaped = false;
                else if (c == '\\') escaped = true;
                else if (c == '"') inString = false;
            }
            else if (c == '"') inString = true;
            else if ((c == '[' || c == '{') && ++depth > maxNesting) return true;
            else if (c == ']' || c == '}') --depth;
        }
        return false;
    }
}

extern "C"
{

int ruv_preset_max_bytes() { return (int) PresetFile::maxFileBytes; }

char* ruv_preset_buffer() { return buffer; }

int ruv_preset_read (int length)
{
    if (length < 0 || length > (int) PresetFile::maxFileBytes || nestsTooDeep (buffer, length))
    {
        setPreset ({});
        return 0;
    }
    auto preset = PresetFile::fromText (bufferText (length));
    setPreset (preset.value_or (PresetFile::Preset {}));
    return preset.has_value() ? 1 : 0;
}

const char* ruv_preset_name() { return current().name.c_str(); }

int ruv_preset_program() { return current().preset.program.value_or (0); }

int ruv_preset_has_value (int row)
{
    return isRow (row) && current().preset.values[(size_t) row].has_value() ? 1 : 0;
}

float ruv_preset_value (int row)
{
    return isRow (row) ? current().preset.values[(size_t) row].value_or (0.0f) : 0.0f;
}

void ruv_preset_begin (int length)
{
    PresetFile::Preset preset;
    preset.name = bufferText (length).trim();
    setPreset (std::move (preset));
}

void ruv_preset_set_program (int program)
{
    auto& preset = current().preset;
    if (program >= PresetFile::firstUserProgram && program <= PresetFile::lastProgram)
        preset.program = program;
    else
        preset.program.reset();
}

void ruv_preset_set_value (int row, float value)
{
    if (! isRow (row) || ! std::isfinite (value))
        return;
    const auto& spec = Params::table[(size_t) row];
    current().preset.values[(size_t) row] = std::clamp (value, spec.minimum, spec.maximum);
}

const char* ruv_preset_text()
{
    // What PresetLibrary::write puts in the file: the text as UTF-8 with "\n" line endings.
    auto& state = current();
    juce::MemoryOutputStream stream (state.text, false);
    stream.writeText (PresetFile::toText (state.preset), false, false, "\n");
    const auto length = stream.getDataSize();
    stream.writeByte (0);
    stream.flush();
    state.text.setSize (length + 1);
    return static_cast<const char*> (state.text.getData());
}

int ruv_preset_text_length()
{
    const auto& text = current().text;
    return text.getSize() > 0 ? (int) text.getSize() - 1 : 0;
}

const char* ruv_preset_file_name (int length)
{
    auto& state = current();
    state.fileName = PresetFile::safeFileName (bufferText (length)).toStdString();
    return state.fileName.c_str();
}

int ruv_preset_compare_names (int firstLength, int secondLength)
{
    return bufferText (firstLength).compareNatural (bufferText (secondLength, firstLength));
}

}
