// What the processor tells its listeners (the VST3 client among them) when its program changes:
// the client moves the host's program parameter and has the host re-read the parameters only when
// it is told, and it reads the program and the values at that moment. It is told on the message
// thread only: from another thread the client would call the host from a thread of its own.
#include "engine/Presets.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <thread>

namespace
{
    // Records each program-change notification with what the processor held when it came.
    struct ProgramListener : juce::AudioProcessorListener
    {
        explicit ProgramListener (OrganProcessor& p) : processor (p) { processor.addListener (this); }
        ~ProgramListener() override { processor.removeListener (this); }

        void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
        {
            announced[index] = value;
        }

        void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails& details) override
        {
            if (details.programChanged)
                seen.push_back ({ processor.getCurrentProgram(), test::parameterValues (processor.apvts) });
        }

        struct Notification { int program; std::map<juce::String, float> values; };

        OrganProcessor& processor;
        std::vector<Notification> seen;
        std::map<int, float> announced; // the last value announced for each parameter index
    };
}

TEST (ProgramNotification, EveryProgramChangeOnTheMessageThreadIsAnnouncedOnceWithThePresetInPlace)
{
    OrganProcessor processor;
    const ProgramListener listener (processor);

    std::thread ([&] { processor.setCurrentProgram (1); }).join();
    EXPECT_TRUE (listener.seen.empty()) << "announced from another thread";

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

// A program loaded from a thread that is not the plug-in's message thread (a host's, through the
// VST3 client) has its values held back by the client until the next block. A restore before
// that block has the restored values announced again when the program is next asked for (the
// client asks right after the restore), so that those are what the client holds back; after a
// block, or for a program loaded on the message thread, nothing is announced again.
TEST (ProgramNotification, ARestoreOverAProgramNotYetSentIsAnnouncedAgainOnce)
{
    struct Case { const char* what; bool offMessageThread; bool blockBetween; bool announcedAgain; };
    const Case cases[] = {
        { "program from the host's thread, restore",             true,  false, true },
        { "program from the host's thread, a block, restore",    true,  true,  false },
        { "program on the message thread, restore",              false, false, false },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        OrganProcessor processor;
        processor.prepareToPlay (48000.0, 64);
        test::setParameter (processor.apvts, "bar1", 0.25f);
        const auto state = test::saveState (processor);
        const auto restoredValues = test::parameterValues (processor.apvts);

        if (c.offMessageThread)
            std::thread ([&] { processor.setCurrentProgram (2); }).join();
        else
            processor.setCurrentProgram (2);

        if (c.blockBetween)
            test::Render (processor, 64, 64);

        ProgramListener listener (processor);
        processor.setStateInformation (state.getData(), (int) state.getSize());
        listener.announced.clear();

        EXPECT_EQ (processor.getCurrentProgram(), 2);
        EXPECT_EQ (listener.announced.size(), c.announcedAgain ? (size_t) processor.getParameters().size() : 0u);
        for (const auto& [index, value] : listener.announced)
        {
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.getParameters()[index]);
            EXPECT_NEAR (parameter->convertFrom0to1 (value), restoredValues.at (parameter->getParameterID()), 1.0e-3f)
                << parameter->getParameterID();
        }

        listener.announced.clear();
        EXPECT_EQ (processor.getCurrentProgram(), 2);
        EXPECT_TRUE (listener.announced.empty()) << "announced a second time";
        EXPECT_EQ (test::parameterValues (processor.apvts), restoredValues);
    }
}
