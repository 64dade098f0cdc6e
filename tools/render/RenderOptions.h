#pragma once

#include <juce_core/juce_core.h>

namespace rir::render
{
    // A parameter moved during the render, as a host's automation moves it: its new value
    // reaches the plug-in before the block that holds the time.
    struct ParameterMove
    {
        double seconds = 0.0;
        int index = 0;              // in the plug-in's parameter list, as the host sees it
        float normalisedValue = 0;  // 0..1, as a host sends it
    };

    // What one run of the render tool should do, as given on its command line.
    struct RenderOptions
    {
        juce::File bundle;          // the .vst3 or .lv2 folder, or the binary inside it
        juce::File midiFile;        // none: render the built-in demo phrase
        juce::File output;
        double sampleRate = 48000.0;
        int blockSize = 512;
        int program = -1;           // -1: keep the plug-in's current program
        int bitsPerSample = 24;
        double tailSeconds = 1.5;   // rendered after the last MIDI event
        juce::Array<ParameterMove> moves;
        bool showHelp = false;
    };

    // The options, or a message saying which argument was wrong.
    struct ParsedOptions
    {
        RenderOptions options;
        juce::String error;

        bool ok() const { return error.isEmpty(); }
    };

    // Relative paths are taken from the working directory.
    ParsedOptions parseOptions (const juce::StringArray& args, const juce::File& defaultBundle);

    juce::String usage();
}
