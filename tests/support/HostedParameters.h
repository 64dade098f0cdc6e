#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <vector>

namespace test
{
    // The name a host gives one of our parameters: a VST3 host the numeric id hashed from its ID
    // string (top bit cleared), JUCE's LV2 host the URI of its property (the plug-in's URI, ':',
    // the ID).
    inline juce::String hostIdOf (bool vst3, const juce::String& id)
    {
        if (vst3)
            return juce::String ((int) ((juce::uint32) id.hashCode() & 0x7fffffffu));

        return "des:https://daviravo.org/plugins/ruv-azozu:" + id;
    }

    // The hosted instance's parameters with the given IDs, in their order (null where missing).
    inline std::vector<juce::AudioProcessorParameter*> hostedParameters (juce::AudioPluginInstance& plugin, bool vst3,
                                                                         const juce::StringArray& ids)
    {
        std::vector<juce::AudioProcessorParameter*> result;
        for (const auto& id : ids)
        {
            juce::AudioProcessorParameter* found = nullptr;
            for (auto* parameter : plugin.getParameters())
                if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                    if (hosted->getParameterID() == hostIdOf (vst3, id))
                        found = parameter;
            result.push_back (found);
        }
        return result;
    }
}
