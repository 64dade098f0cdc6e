// The pinned projects of PinnedStateTest.cpp in the engine's own terms: our state block, taken
// out of what each host stored, restored straight into the processor, gives back the recorded
// values exactly and plays the recorded performance within 1e-6. This holds with no bundle and
// no host, so it keeps the engine honest while the formats' wrappers change.
#include "PinnedStates.h"
#include "plugin/PluginProcessor.h"

#include <gtest/gtest.h>

namespace pinned
{
    void PrintTo (const Files& files, std::ostream* out)
    {
        *out << files.state.getParentDirectory().getFileName() << "/" << files.state.getFileName();
    }
}

namespace
{
    std::vector<pinned::Files> allPinnedFiles()
    {
        std::vector<pinned::Files> result;
        for (const auto* format : { "vst3", "lv2" })
        {
            auto states = pinned::folderOf (format).findChildFiles (juce::File::findFiles, false, "*.state");
            states.sort();
            for (const auto& state : states)
                result.push_back ({ state });
        }
        return result;
    }

    std::string testName (const ::testing::TestParamInfo<pinned::Files>& info)
    {
        const auto& state = info.param.state;
        return (state.getParentDirectory().getFileName() + "_" + state.getFileNameWithoutExtension())
                   .retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.")
                   .replaceCharacters ("-.", "__").toStdString();
    }

    class PinnedOwnState : public ::testing::TestWithParam<pinned::Files> {};
}

INSTANTIATE_TEST_SUITE_P (PinnedFiles, PinnedOwnState, ::testing::ValuesIn (allPinnedFiles()), testName);

TEST_P (PinnedOwnState, RestoresIntoTheProcessorWithTheRecordedValuesAndSound)
{
    const auto& files = GetParam();
    const auto own = pinned::ownState (pinned::readState (files));
    ASSERT_GT (own.getSize(), 0u) << "no state of ours in " << files.state.getFullPathName();
    const auto recorded = pinned::readValues (files);
    ASSERT_EQ (recorded.size(), 14u);

    OrganProcessor processor;
    pinned::prepare (processor);
    processor.setStateInformation (own.getData(), (int) own.getSize());

    // The values the engine reads (a parameter's own float can be one step off them: 0.9 where
    // the engine and the saved state hold 0.90000004).
    for (const auto& id : pinned::parameterIds())
    {
        const auto* value = processor.apvts.getRawParameterValue (id);
        ASSERT_NE (value, nullptr) << id;
        EXPECT_EQ (value->load(), recorded.at (id)) << id;
    }

    const auto recordedAudio = pinned::readAudio (files);
    ASSERT_GT (recordedAudio.getMagnitude (0, pinned::numSamples), 0.1f) << "no sound in " << files.audio().getFullPathName();
    const auto played = pinned::play (processor);
    EXPECT_LE (pinned::largestDifference (played, recordedAudio), 1.0e-6f);
}
