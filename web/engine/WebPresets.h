#pragma once

// The plug-in's preset files (PresetFile) for the page: one text in, one preset out, and back,
// through plain C over one buffer the module owns, so the page and the plug-in read and write a
// preset with the same code. Main thread only; one preset at a time.
extern "C"
{
    // The largest preset file, in bytes (the plug-in reads no more of a file than this).
    int ruv_preset_max_bytes();

    // A buffer of ruv_preset_max_bytes() + 1 bytes for text going in (UTF-8, not terminated).
    char* ruv_preset_buffer();

    // Reads the buffer's first length bytes as a preset file. Returns 1 when it is one; the
    // preset then stays for the calls below. Returns 0 (and holds no preset) otherwise.
    int ruv_preset_read (int length);

    // The preset read or being written: its name (UTF-8, empty for none), its program number
    // (0 for none) and its values by row; has_value is 0 where the file sets none.
    const char* ruv_preset_name();
    int ruv_preset_program();
    int ruv_preset_has_value (int row);
    float ruv_preset_value (int row);

    // Starts a new preset named by the buffer's first length bytes (UTF-8), with no program and
    // no values; the setters fill it in (a value is clamped to its range as the file reader would).
    void ruv_preset_begin (int length);
    void ruv_preset_set_program (int program);
    void ruv_preset_set_value (int row, float value);

    // The preset as the plug-in writes its file, byte for byte; valid until the next call here.
    const char* ruv_preset_text();
    int ruv_preset_text_length();

    // The file name (without extension) the plug-in gives a preset of the buffer's name.
    const char* ruv_preset_file_name (int length);

    // The plug-in's order of two names held one after the other in the buffer (lengths in bytes):
    // negative, 0 or positive, as JUCE's natural comparison, letter case aside.
    int ruv_preset_compare_names (int firstLength, int secondLength);
}
