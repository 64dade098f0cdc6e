/*
 * Turns the command line into RenderOptions. parseOptions walks the arguments as name and value
 * pairs, fills fields that start at their defaults, and stops at the first wrong one, leaving its
 * message in error. The number helpers accept digits only, so signs, exponents and trailing text
 * are refused, and they check the range before writing their result. parseMove combines them for
 * --move.
 */
#include "RenderOptions.h"

namespace rir::render
{
namespace
{
    juce::File fileFrom (const juce::String& path)
    {
        // Absolute paths are kept as they are; relative ones are joined to the working directory
        // at the time of parsing.
        return juce::File::getCurrentWorkingDirectory().getChildFile (path);
    }

    // A whole number in [low, high]; anything else (trailing text, overflow) is refused.
    bool parseInt (const juce::String& text, int low, int high, int& result)
    {
        const auto trimmed = text.trim();
        // Nine digits at most keep the value within int: 999999999 fits, and longer text is
        // refused before getIntValue could overflow.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789") || trimmed.length() > 9)
            return false;

        const int value = trimmed.getIntValue();
        if (value < low || value > high)
            return false;

        result = value;
        return true;
    }

    bool parseSeconds (const juce::String& text, double low, double high, double& result)
    {
        const auto trimmed = text.trim();
        // Digits with at most one dot: "1.5" passes, while "1.2.3", "-1" and "1e3" are refused.
        if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.") || trimmed.indexOfChar ('.') != trimmed.lastIndexOfChar ('.'))
            return false;

        const double value = trimmed.getDoubleValue();
        if (value < low || value > high)
            return false;

        result = value;
        return true;
    }

    // "SECONDS:INDEX=VALUE", the value normalised (0..1).
    bool parseMove (const juce::String& text, ParameterMove& move)
    {
        // For "2.5:3=0.75" the parts are "2.5", "3" and "0.75"; text missing either separator is
        // refused below.
        const auto seconds = text.upToFirstOccurrenceOf (":", false, false);
        const auto index = text.fromFirstOccurrenceOf (":", false, false).upToFirstOccurrenceOf ("=", false, false);
        const auto value = text.fromFirstOccurrenceOf ("=", false, false).trim();
        if (! text.containsChar (':') || ! text.containsChar ('=') || ! parseSeconds (seconds, 0.0, 3600.0, move.seconds)
            || ! parseInt (index, 0, 100000, move.index) || value.isEmpty() || ! value.containsOnly ("0123456789."))
            return false;
        move.normalisedValue = value.getFloatValue();
        // The value text may hold several dots, so the float is checked against 0..1 after
        // parsing.
        return move.normalisedValue >= 0.0f && move.normalisedValue <= 1.0f;
    }
}

juce::String usage()
{
    return "Usage: ruv_render [options]\n"
           "Renders the RUV AZOZU VST3 or LV2 plug-in offline into a stereo WAV file.\n"
           "\n"
           "  --bundle PATH   the .vst3 or .lv2 bundle (or the binary inside it) to load\n"
           "                  (default: the installed VST3 bundle beside this program,\n"
           "                  else the one this build produced)\n"
           "  --midi FILE     a standard MIDI file to play; all tracks are merged\n"
           "                  (default: a built-in demo phrase of about 8 seconds)\n"
           "  --out FILE      the WAV file to write (default: demo.wav)\n"
           "  --rate HZ       sample rate, 8000..192000 (default: 48000)\n"
           "  --block N       samples per processing block, 1..8192 (default: 512)\n"
           "  --program N     factory program to select before playing, 0..3\n"
           "  --bits N        16 or 24 bits per sample, or 32 for floating point (default: 24)\n"
           "  --tail SECONDS  audio kept after the last MIDI event, 0..60 (default: 1.5)\n"
           "  --move SECONDS:INDEX=VALUE\n"
           "                  moves parameter INDEX (0 is the host's first) to VALUE (0..1, as a\n"
           "                  host's automation sends it) from the block holding SECONDS on;\n"
           "                  may be given more than once\n"
           "  --help          show this text\n";
}

ParsedOptions parseOptions (const juce::StringArray& args, const juce::File& defaultBundle)
{
    ParsedOptions parsed;
    auto& options = parsed.options;
    options.bundle = defaultBundle;
    options.output = fileFrom ("demo.wav");

    // Parsing stops at the first error, so only one message is reported.
    for (int i = 0; i < args.size() && parsed.ok(); ++i)
    {
        const auto& name = args[i];

        if (name == "--help" || name == "-h")
        {
            options.showHelp = true;
            continue;
        }

        // A last argument with no value after it is reported as a missing value when it looks like
        // an option, and as unknown otherwise.
        if (i + 1 >= args.size())
        {
            parsed.error = name.startsWith ("--") ? "missing value for " + name : "unknown argument " + name;
            break;
        }

        // The next argument is always taken as the value, even one beginning with "--": "--out
        // --rate" writes to a file named --rate.
        const auto value = args[++i];
        const auto invalid = [&] { parsed.error = "invalid value for " + name + ": \"" + value + "\""; };

        if (name == "--bundle")
            options.bundle = fileFrom (value);
        else if (name == "--midi")
            options.midiFile = fileFrom (value);
        else if (name == "--out")
            options.output = fileFrom (value);
        else if (name == "--rate")
        {
            int rate = 0;
            // Only whole hertz are accepted; the int is stored in the double field.
            if (parseInt (value, 8000, 192000, rate)) options.sampleRate = rate; else invalid();
        }
        else if (name == "--block")
        {
            if (! parseInt (value, 1, 8192, options.blockSize)) invalid();
        }
        else if (name == "--program")
        {
            if (! parseInt (value, 0, 3, options.program)) invalid();
        }
        else if (name == "--bits")
        {
            // The range check lets 20 through, so the exact widths are tested after it.
            if (! parseInt (value, 16, 32, options.bitsPerSample)
                 || (options.bitsPerSample != 16 && options.bitsPerSample != 24 && options.bitsPerSample != 32))
                invalid();
        }
        else if (name == "--tail")
        {
            if (! parseSeconds (value, 0.0, 60.0, options.tailSeconds)) invalid();
        }
        else if (name == "--move")
        {
            ParameterMove move;
            // Moves are kept in the order given, and more than one may fall in the same block.
            if (parseMove (value, move)) options.moves.add (move); else invalid();
        }
        else
            parsed.error = "unknown option " + name;
    }

    // This runs after every argument, so the default demo.wav is checked too. An empty --out
    // resolves to the working directory and is refused here.
    if (parsed.ok() && (options.output.isDirectory() || options.output == juce::File()))
        parsed.error = "output is not a file: " + options.output.getFullPathName();

    return parsed;
}

} // namespace rir::render
