// The main of the test programs that need JUCE's message manager and GUI services.
#include "AssertionsFailTests.h"
#include "PresetFolder.h"

#include <juce_events/juce_events.h>

namespace
{
    // JUCE's message manager and GUI services, alive for the whole test run.
    class JuceEnvironment : public ::testing::Environment
    {
    public:
        void SetUp() override    { juce = std::make_unique<juce::ScopedJuceInitialiser_GUI>(); }
        void TearDown() override { juce.reset(); }

    private:
        std::unique_ptr<juce::ScopedJuceInitialiser_GUI> juce;
    };
}

int main (int argc, char** argv)
{
    test::failTestsOnAssertions();

    // Every instance a test makes reads an empty preset folder of this run's own, never the user's.
    const PresetFolder presets;

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
