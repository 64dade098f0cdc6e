// The hold on the message thread while a host's own thread builds, restores, saves or deletes the
// organ: taken only for the framework's LV2 client called off the message thread, and while taken
// the message thread runs nothing (no timer, no queued call).
#include "MessageLoop.h"
#include "plugin/MessageThreadHold.h"

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

namespace
{
    using Wrapper = juce::AudioProcessor::WrapperType;

    struct Case
    {
        const char* name;
        Wrapper wrapper;
        bool held;
    };

    class MessageThreadHoldOffTheMessageThread : public ::testing::TestWithParam<Case> {};
    std::string caseName (const ::testing::TestParamInfo<Case>& info) { return info.param.name; }
}

INSTANTIATE_TEST_SUITE_P (Wrappers, MessageThreadHoldOffTheMessageThread,
                          ::testing::Values (Case { "LV2", juce::AudioProcessor::wrapperType_LV2, true },
                                             // Controls: the message thread runs on beside these.
                                             Case { "VST3", juce::AudioProcessor::wrapperType_VST3, false },
                                             Case { "Standalone", juce::AudioProcessor::wrapperType_Standalone, false }),
                          caseName);

TEST_P (MessageThreadHoldOffTheMessageThread, StopsTheMessageThreadOnlyForTheLv2Client)
{
    const auto [name, wrapper, held] = GetParam();
    std::atomic<bool> finished { false }, wasHeld { false }, ranWhileHeld { false }, ran { false };

    std::thread host ([&, wrapper = wrapper] {
        {
            const MessageThreadHold hold { wrapper };
            wasHeld = hold.isHeld();
            juce::MessageManager::callAsync ([&] { ran = true; });
            juce::Thread::sleep (200); // the message thread pumps all along: it runs the call unless held
            ranWhileHeld = ran.load();
        }
        finished = true;
    });
    test::dispatchUntil ([&] { return finished.load(); }, 20000);
    host.join();
    test::dispatchUntil ([&] { return ran.load(); });

    EXPECT_EQ (wasHeld.load(), held);
    EXPECT_EQ (ranWhileHeld.load(), ! held);
    EXPECT_TRUE (ran) << "the queued call never ran once the hold was gone";
}

// Called on the message thread itself there is nothing to stop, and waiting for it would never end.
TEST (MessageThreadHoldOnTheMessageThread, HoldsNothing)
{
    ASSERT_TRUE (juce::MessageManager::existsAndIsCurrentThread());
    const MessageThreadHold hold { juce::AudioProcessor::wrapperType_LV2 };
    EXPECT_FALSE (hold.isHeld());
}
