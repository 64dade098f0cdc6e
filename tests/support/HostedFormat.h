#pragma once

// The formats the host-level tests load the built bundles in, and what differs between them as a
// host sees them: the binary, the name a parameter goes by, and how a value is normalised.
#include "HostedBinaries.h"
#include "HostedParameters.h"
#include "PluginHost.h"

#include <memory>
#include <ostream>
#include <vector>

namespace test
{
    struct HostedFormat
    {
        const char* name;   // JUCE's format name, also the suffix of the tests run in it
        const char* binary; // the built plug-in binary
        bool linearValues;  // an LV2 host sees values linear in the range, a VST3 host through the skew

        bool isVst3() const { return juce::String (name) == "VST3"; }

        juce::File bundle() const { return rir::host::bundleFor (juce::File (binary)); }

        juce::String hostIdOf (const juce::String& id) const { return test::hostIdOf (isVst3(), id); }

        // The value a host of this format sees for a value in the parameter's own range.
        float normalised (const juce::NormalisableRange<float>& range, float value) const
        {
            return linearValues ? juce::NormalisableRange<float> (range.start, range.end).convertTo0to1 (value)
                                : range.convertTo0to1 (value);
        }

        // The hosted instance's parameters with these IDs, in their order (null where missing).
        std::vector<juce::AudioProcessorParameter*> parameters (juce::AudioPluginInstance& plugin,
                                                                const juce::StringArray& ids) const
        {
            return hostedParameters (plugin, isVst3(), ids);
        }

        // An instance of the built bundle; null with the host's message in error on failure.
        std::unique_ptr<juce::AudioPluginInstance> load (rir::host::PluginHost& host, double sampleRate, int blockSize,
                                                         juce::String& error) const
        {
            return host.load (bundle(), sampleRate, blockSize, error);
        }

        static const HostedFormat& vst3()
        {
            static const HostedFormat format { "VST3", vst3Binary(), false };
            return format;
        }

       #if JUCE_PLUGINHOST_LV2
        static const HostedFormat& lv2()
        {
            static const HostedFormat format { "LV2", RUV_LV2_BINARY, true };
            return format;
        }
       #endif

        // Every format this build hosts: LV2 is built and hosted on Linux only.
        static const std::vector<const HostedFormat*>& all()
        {
           #if JUCE_PLUGINHOST_LV2
            static const std::vector<const HostedFormat*> formats { &vst3(), &lv2() };
           #else
            static const std::vector<const HostedFormat*> formats { &vst3() };
           #endif
            return formats;
        }
    };

    // How a failing test names its format.
    inline void PrintTo (const HostedFormat& format, std::ostream* out) { *out << format.name; }
    inline void PrintTo (const HostedFormat* format, std::ostream* out) { *out << format->name; }
}
