#pragma once

#include <gtest/gtest.h>

#include <juce_core/juce_core.h>

#include <cstdio>
#include <cstdlib>

namespace test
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

    // Installs it for the whole run. Never deleted: the leak detector reports from static
    // destructors, after main returns.
    inline void failTestsOnAssertions()
    {
        juce::Logger::setCurrentLogger (new AssertionsFailTests());
    }
}
