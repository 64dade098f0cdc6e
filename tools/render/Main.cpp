// ruv_render: loads a VST3 or LV2 bundle as a host does and renders MIDI to a WAV file offline.
#include "OfflineRenderer.h"
#include "PluginHost.h"
#include "RenderOptions.h"
#include "Score.h"
#include "WavSink.h"

#include <iostream>

namespace
{
    // Usage mistakes end with 2, including a program or parameter index the loaded plug-in does
    // not have; every other failure ends with 1.
    enum ExitCode { success = 0, failure = 1, badUsage = 2 };

    // Prints the message on standard error after the tool's name and hands back the exit code, so
    // each caller can end with return fail (...).
    int fail (const juce::String& message, ExitCode code = failure)
    {
        std::cerr << "ruv_render: " << message << std::endl;
        return code;
    }

    // Installed as <prefix>/bin/ruv_render, the VST3 bundle installed beside it in
    // <prefix>/lib/vst3; in the build tree, the bundle this build produced.
    juce::File defaultBundle()
    {
        const auto installed = juce::File::getSpecialLocation (juce::File::currentExecutableFile)
                                   .getParentDirectory()
                                   .getSiblingFile ("lib/vst3/RUV AZOZU.vst3");
        // When nothing is installed beside the program, the build-time RUV_VST3_BINARY path is
        // used; run() passes either one through bundleFor.
        return installed.isDirectory() ? installed : juce::File (RUV_VST3_BINARY);
    }

    int run (const rir::render::RenderOptions& options)
    {
        using namespace rir::render;

        const auto bundle = rir::host::bundleFor (options.bundle);
        // Both the path as given and the bundle folder derived from it must exist, so a path whose
        // bundle folder is missing is refused before any loading.
        if (! options.bundle.exists() || ! bundle.isDirectory())
            return fail ("plug-in bundle not found: " + options.bundle.getFullPathName());

        // An unset --midi leaves midiFile as the empty File, which selects the built-in demo
        // phrase.
        const auto score = options.midiFile == juce::File() ? demoPhrase() : readMidiFile (options.midiFile);
        if (! score.ok())
            return fail (score.error);

        rir::host::PluginHost host;
        juce::String error;
        auto plugin = host.load (bundle, options.sampleRate, options.blockSize, error);
        if (plugin == nullptr)
            return fail ("cannot load " + bundle.getFullPathName() + ": " + error);

        // The default program of -1 passes this test and the next, so the plug-in keeps its own
        // current program.
        if (options.program >= plugin->getNumPrograms())
            return fail ("the plug-in has no program " + juce::String (options.program), badUsage);

        if (options.program >= 0)
            plugin->setCurrentProgram (options.program);

        // Non-realtime mode is set first, then the rate and block size, and only then
        // prepareToPlay, so the plug-in prepares with the settings it will be played at.
        plugin->setNonRealtime (true);
        plugin->setRateAndBufferSizeDetails (options.sampleRate, options.blockSize);
        plugin->prepareToPlay (options.sampleRate, options.blockSize);

        // The WAV file is opened after the plug-in is ready but before rendering, so an unwritable
        // output fails without rendering anything.
        WavSink sink (options.output, options.sampleRate, options.bitsPerSample);
        if (! sink.opened())
            return fail (sink.error());

        OfflineRenderer renderer (*plugin, options.sampleRate, options.blockSize);
        const auto started = juce::Time::getMillisecondCounterHiRes();
        // Move indices are checked here because the renderer skips a move whose index has no
        // parameter without saying so.
        for (const auto& move : options.moves)
            if (move.index >= plugin->getParameters().size())
                return fail ("the plug-in has no parameter " + juce::String (move.index), badUsage);

        // The renderer stops at the first block the sink refuses and returns false.
        const bool rendered = renderer.render (score.events, options.tailSeconds,
                                               [&sink] (const auto& block) { return sink.write (block); }, options.moves);
        const auto elapsed = (juce::Time::getMillisecondCounterHiRes() - started) / 1000.0;

        plugin->releaseResources();

        // sink.close() is evaluated first, so the file is closed even when rendering stopped
        // early.
        if (! sink.close() || ! rendered)
            return fail ("writing " + options.output.getFullPathName() + " failed");

        // The reported length comes from the samples actually rendered: 432000 samples at 48000 Hz
        // print as 8.00 s. The jmax keeps the real-time factor finite when the timer measures
        // nothing.
        const double seconds = (double) renderer.samplesRendered() / options.sampleRate;
        std::cout << "Played " << bundle.getFullPathName() << " (" << plugin->getPluginDescription().pluginFormatName << ")\n"
                  << "Wrote " << options.output.getFullPathName() << ": "
                  << juce::String (seconds, 2) << " s at " << options.sampleRate << " Hz, "
                  << options.bitsPerSample << "-bit stereo, rendered in " << juce::String (elapsed, 2)
                  << " s (" << juce::String (seconds / juce::jmax (elapsed, 1.0e-6), 1)
                  << "x real time)" << std::endl;
        return success;
    }
}

int main (int argc, char* argv[])
{
    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (juce::String::fromUTF8 (argv[i]));

    // Options are parsed against the default bundle, which --bundle replaces.
    const auto parsed = rir::render::parseOptions (args, defaultBundle());
    if (! parsed.ok())
        return fail (parsed.error + "\n" + rir::render::usage(), badUsage);

    // Help is shown only when every argument parsed; any error is reported with the usage text
    // instead.
    if (parsed.options.showHelp)
    {
        std::cout << rir::render::usage();
        return success;
    }

    // Hosting needs JUCE's message manager on this thread.
    juce::ScopedJuceInitialiser_GUI juce;
    // The plug-in is a local of run, so it is destroyed when run returns, while the initialiser is
    // still alive.
    return run (parsed.options);
}
