#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

namespace rir::host
{
    // The bundle folder that holds a plug-in binary: "NAME.vst3" for NAME.vst3/Contents/<arch>/NAME.so,
    // "NAME.lv2" for NAME.lv2/NAME.so. A folder passed in is returned as it is.
    juce::File bundleFor (const juce::File& bundleOrBinary);

    // Whether a bundle folder is an LV2 bundle (it has a manifest.ttl); otherwise it is taken as VST3.
    bool isLv2Bundle (const juce::File& bundle);

    // Loads VST3 and LV2 bundles through JUCE's hosting code, as a DAW does.
    //
    // A VST3 bundle is loaded from its path. An LV2 plug-in is known to hosts by its URI and found
    // along the LV2 path (~/.lv2, /usr/lib/lv2, /usr/local/lib/lv2, then the bundle's own folder),
    // where the first copy wins; load() refuses an instance whose binary is a different build from
    // the one in the requested bundle, so the bundle asked for is the one that plays.
    class PluginHost
    {
    public:
        PluginHost();

        // The plug-in classes a bundle offers; empty when the bundle cannot be read.
        juce::OwnedArray<juce::PluginDescription> describe (const juce::File& bundle);

        // Creates an instance of the bundle's first class; null with a message in error on failure.
        std::unique_ptr<juce::AudioPluginInstance> load (const juce::File& bundle, double sampleRate,
                                                         int blockSize, juce::String& error);

    private:
        juce::AudioPluginFormatManager formats;
        juce::VST3PluginFormat* vst3 = nullptr;
       #if JUCE_PLUGINHOST_LV2
        juce::LV2PluginFormat* lv2 = nullptr;
       #endif
    };
}
