#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <memory>

// What the standalone program adds to a processor it creates. The standalone wrapper's types
// exist only in that program's own translation units, so the shared code (also linked into the
// VST3 and LV2 modules) offers this hook and the standalone-only source sets it from a static
// initialiser. The processor makes one companion when it is created by the standalone wrapper
// and destroys it first thing in its destructor; the companion lives on the message thread.
struct StandaloneCompanion
{
    virtual ~StandaloneCompanion() = default;

    using Factory = std::unique_ptr<StandaloneCompanion> (*) (juce::AudioProcessor&);

    // Set by the standalone program before main(); null in plug-ins and tests.
    static inline Factory factory = nullptr;

    // The companion for a processor: none unless the standalone wrapper made it and a factory
    // is set.
    static std::unique_ptr<StandaloneCompanion> makeFor (juce::AudioProcessor& processor)
    {
        if (processor.wrapperType != juce::AudioProcessor::wrapperType_Standalone || factory == nullptr)
            return nullptr;
        return factory (processor);
    }
};
