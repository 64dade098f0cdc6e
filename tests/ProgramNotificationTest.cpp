// What the processor tells its listeners (the VST3 client among them) when its program changes:
// the client moves the host's program parameter and has the host re-read the parameters only when
// it is told, and it reads the program and the values at that moment.
#include "Presets.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

namespace
{
    // Records each program-change notification with what the processor held when it came.
    struct ProgramListener : juce::AudioProcessorListener
    {
        explicit ProgramListener (OrganProcessor& p) : processor (p) { processor.addListener (this); }
        ~ProgramListener() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int, float) override {}

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                seen.push_back ({ processor.getCurrentProgram(), test::parameterValues (processor.apvts) });
        }

        struct Notification { int program; std::map<juce::String, float> values; };

        OrganProcessor& processor;
        std::vector<Notification> seen;
    };
}

TEST (ProgramNotification, EveryProgramChangeIsAnnouncedOnceWithThePresetInPlace)
{
    OrganProcessor processor;
    const ProgramListener listener (processor);

    for (int program : { 2, 1, 1, 3, 0 })
    {
        SCOPED_TRACE (program);
        const auto before = listener.seen.size();
        processor.setCurrentProgram (program);
        ASSERT_EQ (listener.seen.size(), before + 1);

        const auto& notification = listener.seen.back();
        EXPECT_EQ (notification.program, program);
        for (const auto& [id, value] : Presets::getFactoryPresets()[(size_t) program].values)
            EXPECT_NEAR (notification.values.at (id), value, 1.0e-3f) << id;
    }
}

TEST (ProgramNotification, OutOfRangeProgramsAndRestoresAnnounceNoProgramChange)
{
    OrganProcessor processor;
    processor.setCurrentProgram (2);
    test::setParameter (processor.apvts, "bar1", 0.25f);
    const auto state = test::saveState (processor);
    processor.setCurrentProgram (1);

    const ProgramListener listener (processor);
    processor.setCurrentProgram (-1);
    processor.setCurrentProgram (4);
    processor.setStateInformation (state.getData(), (int) state.getSize());

    EXPECT_TRUE (listener.seen.empty());
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    EXPECT_NEAR (test::parameterValues (processor.apvts)["bar1"], 0.25f, 1.0e-3f);
}
