#include <gtest/gtest.h>

#include <juce_events/juce_events.h>

#include <cstdio>
#include <cstdlib>

namespace
{
    // Turns a JUCE assertion (logged where assertions are compiled in and logged: the Debug
    // pass) into a failure of the test that fired it. One that fires outside any test, such as
    // the leak detector's at exit, ends the program with a failure.
    class AssertionsFailTests : public juce::Logger
    {
        void logMessage (const juce::String& message) override
        {
            std::fprintf (stderr, "%s\n", message.toRawUTF8());

            if (! message.startsWith ("JUCE Assertion failure"))
                return;

            if (::testing::UnitTest::GetInstance()->current_test_info() != nullptr)
                ADD_FAILURE() << message;
            else
                std::_Exit (EXIT_FAILURE);
        }
    };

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
    // Never deleted: the leak detector reports from static destructors, after main returns.
    juce::Logger::setCurrentLogger (new AssertionsFailTests());

    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceEnvironment());
    return RUN_ALL_TESTS();
}
