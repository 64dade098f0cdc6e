// The shared code's hook for the standalone program: a processor the standalone wrapper creates
// gets its companion (the MIDI inputs' keeper) and destroys it with itself; a plug-in's does not.
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace
{
    // Counts live instances in a static and records the processor the latest one was made for, so
    // the test can see from outside whether the factory ran, for which processor, and whether the
    // companion was destroyed.
    struct Probe : StandaloneCompanion
    {
        static inline int alive = 0;
        static inline const juce::AudioProcessor* servedProcessor = nullptr;

        explicit Probe (juce::AudioProcessor& processor) { ++alive; servedProcessor = &processor; }
        ~Probe() override { --alive; }
    };

    // Installs a factory that builds a Probe for the scope of one test, and in its destructor
    // removes it and resets the next plug-in type to Undefined, so neither leaks into later tests
    // even when an assertion ends this one early.
    struct FactoryInstalled
    {
        FactoryInstalled()
        {
            StandaloneCompanion::factory = [] (juce::AudioProcessor& p) -> std::unique_ptr<StandaloneCompanion>
            { return std::make_unique<Probe> (p); };
        }
        ~FactoryInstalled()
        {
            StandaloneCompanion::factory = nullptr;
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
        }
    };
}

TEST (StandaloneCompanion, OnlyTheStandaloneWrappersProcessorHasOneForItsLifetime)
{
    const FactoryInstalled installed;

    // Each wrapper type paired with how many companions should be alive while its processor lives;
    // only the standalone wrapper's expects one.
    const std::pair<juce::AudioProcessor::WrapperType, int> cases[] {
        { juce::AudioProcessor::wrapperType_Standalone, 1 },
        { juce::AudioProcessor::wrapperType_VST3, 0 },
        { juce::AudioProcessor::wrapperType_LV2, 0 },
        { juce::AudioProcessor::wrapperType_Undefined, 0 },
    };

    for (const auto& [type, expected] : cases)
    {
        // Cleared per case so a pointer left by an earlier case cannot make this case's check
        // pass.
        Probe::servedProcessor = nullptr;
        juce::AudioProcessor::setTypeOfNextNewPlugin (type);
        {
            OrganProcessor processor;
            // The type is read when the processor is built, so it is reset at once and later
            // processors are not affected.
            juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);

            EXPECT_EQ (Probe::alive, expected) << juce::AudioProcessor::getWrapperTypeDescription (type);
            EXPECT_EQ (Probe::servedProcessor, expected == 1 ? &processor : nullptr);
        }
        // The inner scope has destroyed the processor, so its companion must be gone with it.
        EXPECT_EQ (Probe::alive, 0) << "outlived its processor";
    }
}

TEST (StandaloneCompanion, NoFactoryNoCompanion)
{
    // Holds only because FactoryInstalled's destructor puts the factory back to null.
    ASSERT_EQ (StandaloneCompanion::factory, nullptr); // the plug-ins' and tests' case
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Standalone);
    OrganProcessor processor; // made without a companion and without a crash
    juce::AudioProcessor::setTypeOfNextNewPlugin (juce::AudioProcessor::wrapperType_Undefined);
    EXPECT_EQ (processor.wrapperType, juce::AudioProcessor::wrapperType_Standalone);
}
