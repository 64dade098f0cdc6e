// Projects saved by earlier builds reopen identically: the states a VST3 host and an LV2 host
// stored from the built bundles of 0.1.0, one per factory program and one with every parameter
// edited, are restored into a fresh instance of the same format and must give back the same
// fourteen values and play the same samples (within 1e-6).
//
// tests/pinned/<format>/<version>-<name>.state   the bytes the host stored (getStateInformation)
//                                    .values  the fourteen values in their own ranges, as saved
//                                    .f32     the performance of PinnedStates.h after the restore
//
// These files are NEVER regenerated to make a test pass: a change that needs them regenerated
// breaks users' projects. A later version adds its own files next to them; the writer at the end
// of this file (disabled, run by hand) refuses to touch existing ones.
#include "HostedFormat.h"
#include "PinnedStates.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Format = test::HostedFormat;
    const auto& hostedFormats = Format::all();

    // The value a host of this format sees for the value of the parameter at this index, in its
    // own range. The ranges are spelled out, as the recorded files are: they must not follow the
    // parameter table.
    float normalised (const Format& format, int index, float value)
    {
        const bool isVolume = index == 13;
        return format.normalised ({ isVolume ? -60.0f : 0.0f, isVolume ? 6.0f : 1.0f, 0.0f, isVolume ? 2.5f : 1.0f }, value);
    }

    // A VST3 host reads the plug-in's own normalised float (measured: exact). An LV2 host is sent
    // the value in its range, which the framework's client snaps to the grid once more, and
    // divides it by the range: measured one float step off (5.96e-8) for 0.9. Two steps of a
    // normalised value below 1 are allowed.
    constexpr float valueTolerance = 1.2e-7f;
    constexpr float sampleTolerance = 1.0e-6f;

    std::unique_ptr<juce::AudioPluginInstance> load (rir::host::PluginHost& host, const Format& format)
    {
        juce::String error;
        auto plugin = format.load (host, pinned::sampleRate, pinned::blockSize, error);
        EXPECT_NE (plugin, nullptr) << error;
        return plugin;
    }

    // The fourteen parameters as the host lists them, in the IDs' order (null where missing).
    std::vector<juce::AudioProcessorParameter*> hostedParameters (juce::AudioPluginInstance& plugin, const Format& format)
    {
        return format.parameters (plugin, pinned::parameterIds());
    }

    std::vector<float> hostValues (juce::AudioPluginInstance& plugin, const Format& format)
    {
        std::vector<float> values;
        for (auto* parameter : hostedParameters (plugin, format))
            values.push_back (parameter != nullptr ? parameter->getValue() : std::numeric_limits<float>::quiet_NaN());
        return values;
    }

    // A saved project reopened: a fresh instance, prepared, the state restored, the performance
    // played. The host's values are read after the performance: JUCE's LV2 host learns them from
    // the plug-in's output events, so right after the restore it may still show the old ones.
    struct Replay
    {
        std::vector<float> valuesAfterRestore, values;
        juce::AudioBuffer<float> audio;
        juce::MemoryBlock savedAgain; // the host's state of the reopened instance, after playing
    };

    Replay replay (const Format& format, const juce::MemoryBlock& state)
    {
        Replay result;
        rir::host::PluginHost host;
        auto plugin = load (host, format);
        if (plugin == nullptr)
            return result;

        pinned::prepare (*plugin);
        plugin->setStateInformation (state.getData(), (int) state.getSize());
        result.valuesAfterRestore = hostValues (*plugin, format);
        result.audio = pinned::play (*plugin);
        result.values = hostValues (*plugin, format);
        plugin->releaseResources();
        plugin->getStateInformation (result.savedAgain);
        return result;
    }

    // The largest difference between the host's values and the recorded ones, normalised as the
    // host normalises them, with the parameter it is found on.
    std::pair<float, juce::String> largestValueError (const Format& format, const std::vector<float>& hostValues,
                                                      const std::map<juce::String, float>& recorded)
    {
        std::pair<float, juce::String> largest { 0.0f, {} };
        for (int i = 0; i < pinned::parameterIds().size(); ++i)
        {
            const auto& id = pinned::parameterIds()[i];
            const auto it = recorded.find (id);
            const auto error = it == recorded.end() || (size_t) i >= hostValues.size()
                                   ? std::numeric_limits<float>::infinity()
                                   : std::abs (hostValues[(size_t) i] - normalised (format, i, it->second));
            if (! (error <= largest.first)) // NaN counts as the largest
                largest = { error, id };
        }
        return largest;
    }

    struct PinnedFile
    {
        const Format* format;
        pinned::Files files;
    };

    void PrintTo (const PinnedFile& file, std::ostream* out)
    {
        *out << file.format->name << " " << file.files.state.getFileName();
    }

    std::vector<PinnedFile> allPinnedFiles()
    {
        std::vector<PinnedFile> result;
        for (const auto* format : hostedFormats)
        {
            auto states = pinned::folderOf (format->name).findChildFiles (juce::File::findFiles, false, "*.state");
            states.sort();
            for (const auto& state : states)
                result.push_back ({ format, { state } });
        }
        return result;
    }

    std::string testName (const ::testing::TestParamInfo<PinnedFile>& info)
    {
        auto name = juce::String (info.param.format->name) + "_" + info.param.files.state.getFileNameWithoutExtension();
        return name.retainCharacters ("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-.")
                   .replaceCharacters ("-.", "__").toStdString();
    }

    class PinnedState : public ::testing::TestWithParam<PinnedFile> {};
}

INSTANTIATE_TEST_SUITE_P (PinnedFiles, PinnedState, ::testing::ValuesIn (allPinnedFiles()), testName);

TEST_P (PinnedState, ReopensWithTheSameValuesAndPlaysTheSameSamples)
{
    const auto& [format, files] = GetParam();
    ASSERT_EQ (files.audio().getSize(), (juce::int64) pinned::numSamples * 2 * 4) << files.audio().getFullPathName();
    const auto recorded = pinned::readValues (files);
    ASSERT_EQ (recorded.size(), 14u) << files.values().getFullPathName();

    const auto reopened = replay (*format, pinned::readState (files));
    ASSERT_EQ (reopened.values.size(), 14u);

    const auto [valueError, where] = largestValueError (*format, reopened.values, recorded);
    EXPECT_LE (valueError, valueTolerance) << "largest on " << where;
    if (format->isVst3()) // a VST3 host shows the restored values at once
    {
        const auto [errorAtOnce, whereAtOnce] = largestValueError (*format, reopened.valuesAfterRestore, recorded);
        EXPECT_LE (errorAtOnce, valueTolerance) << "largest on " << whereAtOnce << " right after the restore";
    }
    const auto recordedAudio = pinned::readAudio (files);
    ASSERT_GT (recordedAudio.getMagnitude (0, pinned::numSamples), 0.1f) << "no sound in " << files.audio().getFullPathName();
    EXPECT_LE (pinned::largestDifference (reopened.audio, recordedAudio), sampleTolerance);

    // Saved again, our own state is the very bytes that were reopened: a build for another
    // platform that reopens these files writes what this one reads.
    const auto own = pinned::ownState (pinned::readState (files));
    ASSERT_GT (own.getSize(), 0u);
    EXPECT_TRUE (pinned::ownState (reopened.savedAgain) == own) << "saved again differently";
}

TEST (PinnedStates, EveryFormatKeepsTheStatesOf010)
{
    for (const auto* format : hostedFormats)
        for (const auto* name : { "full-gospel", "jazz-trio", "rock-888", "flute-stop", "edited", "learn-bar1-cc12",
                                  "program-change-on" })
        {
            const pinned::Files files { pinned::folderOf (format->name).getChildFile (juce::String ("0.1.0-") + name + ".state") };
            EXPECT_TRUE (files.state.existsAsFile() && files.values().existsAsFile() && files.audio().existsAsFile())
                << files.state.getFullPathName();
        }
}

namespace
{
    // Controller 12 moved once, as a host plays it: the message in one block, then the host's
    // message loop running between the blocks after. The plug-in tells the host from its message
    // thread, and an LV2 host hears of it with the blocks after.
    void move (juce::AudioPluginInstance& plugin, int channel, int value)
    {
        juce::AudioBuffer<float> block (2, pinned::blockSize);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (channel, 12, value), 0);
        plugin.processBlock (block, midi);
        for (int i = 0; i < 5; ++i)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
            midi.clear();
            plugin.processBlock (block, midi);
        }
    }

    juce::MemoryBlock savedBy (juce::AudioPluginInstance& plugin)
    {
        juce::MemoryBlock saved;
        plugin.getStateInformation (saved);
        return saved;
    }

    class PinnedStateControl : public ::testing::TestWithParam<const Format*> {};
    std::string formatName (const ::testing::TestParamInfo<const Format*>& info) { return info.param->name; }
}

INSTANTIATE_TEST_SUITE_P (PinnedFormats, PinnedStateControl, ::testing::ValuesIn (hostedFormats), formatName);

// The checks above are not vacuous: the edited state with its 16' drawbar one step (0.001) up
// fails both by far.
TEST_P (PinnedStateControl, ADrawbarMovedOneStepFailsBothChecks)
{
    const auto& format = *GetParam();
    const pinned::Files files { pinned::folderOf (format.name).getChildFile ("0.1.0-edited.state") };
    const auto state = pinned::readState (files);

    const auto own = pinned::ownState (state);
    auto tree = juce::ValueTree::readFromData (own.getData(), own.getSize());
    auto bar1 = tree.getChildWithProperty ("id", "bar1");
    ASSERT_TRUE (bar1.isValid());
    bar1.setProperty ("value", (double) bar1["value"] + 0.001, nullptr);
    juce::MemoryBlock moved;
    {
        juce::MemoryOutputStream stream (moved, false);
        tree.writeToStream (stream);
    }
    const auto changed = pinned::withOwnState (state, moved);
    ASSERT_NEAR (pinned::valuesIn (pinned::ownState (changed))["bar1"], pinned::readValues (files)["bar1"] + 0.001f, 1e-6f);

    const auto reopened = replay (format, changed);
    const auto [valueError, where] = largestValueError (format, reopened.values, pinned::readValues (files));
    EXPECT_GT (valueError, 1000.0f * valueTolerance);
    EXPECT_EQ (where, "bar1");
    EXPECT_GT (pinned::largestDifference (reopened.audio, pinned::readAudio (files)), 10.0f * sampleTolerance);
    EXPECT_FALSE (pinned::ownState (reopened.savedAgain) == own) << "the moved drawbar was saved as pinned";
}

// The project saved with one controller learnt: in every format the plug-in reads the mapping
// back, controller 12 on channel 1 moves 16' (the host is told), another channel does not, and
// the mapping comes back with the project saved again.
TEST_P (PinnedStateControl, TheLearntControllerMovesItsDrawbarAndComesBackWithTheProject)
{
    const auto& format = *GetParam();
    const pinned::Files files { pinned::folderOf (format.name).getChildFile ("0.1.0-learn-bar1-cc12.state") };
    const auto state = pinned::readState (files);

    const auto mappingsIn = [] (const juce::MemoryBlock& hostState)
    {
        const auto own = pinned::ownState (hostState);
        return juce::ValueTree::readFromData (own.getData(), own.getSize()).getChildWithName ("MIDI_LEARN");
    };
    const auto pinnedMappings = mappingsIn (state);
    ASSERT_EQ (pinnedMappings.getNumChildren(), 1);
    const auto mapping = pinnedMappings.getChild (0);
    EXPECT_EQ (mapping["param"].toString(), "bar1");
    EXPECT_EQ ((int) mapping["channel"], 1);
    EXPECT_EQ ((int) mapping["cc"], 12);
    EXPECT_FALSE ((bool) mapping["inverted"]);

    rir::host::PluginHost host;
    auto plugin = load (host, format);
    ASSERT_NE (plugin, nullptr);
    pinned::prepare (*plugin);
    plugin->setStateInformation (state.getData(), (int) state.getSize());
    auto* bar1 = hostedParameters (*plugin, format)[0];
    ASSERT_NE (bar1, nullptr);

    move (*plugin, 2, 0);
    EXPECT_NEAR (bar1->getValue(), 0.9f, 1e-4f) << "another channel moved it";
    move (*plugin, 1, 0);
    EXPECT_NEAR (bar1->getValue(), 0.0f, 1e-4f) << "the host did not follow the controller";

    juce::MemoryBlock saved;
    plugin->getStateInformation (saved);
    EXPECT_TRUE (mappingsIn (saved).isEquivalentTo (pinnedMappings));
    EXPECT_NEAR (pinned::valuesIn (pinned::ownState (saved))["bar1"], 0.0f, 1e-6f);
    plugin->releaseResources();

    auto reopened = load (host, format);
    ASSERT_NE (reopened, nullptr);
    pinned::prepare (*reopened);
    reopened->setStateInformation (saved.getData(), (int) saved.getSize());
    move (*reopened, 1, 127);
    EXPECT_NEAR (hostedParameters (*reopened, format)[0]->getValue(), 1.0f, 1e-4f) << "the mapping did not come back";
    reopened->releaseResources();

    // Control: without the mapping, the same controller moves nothing.
    auto unmapped = load (host, format);
    ASSERT_NE (unmapped, nullptr);
    pinned::prepare (*unmapped);
    move (*unmapped, 1, 0);
    EXPECT_NEAR (hostedParameters (*unmapped, format)[0]->getValue(), 0.9f, 1e-4f);
    unmapped->releaseResources();
}

// A musician pulls the learnt drawbar again and again and saves: every move is in the project,
// not only the first after it was opened, and the project reopens sounding and showing the last.
TEST_P (PinnedStateControl, EveryMoveOfTheLearntControllerIsSavedAndReopens)
{
    const auto& format = *GetParam();
    const auto learnt = pinned::readState ({ pinned::folderOf (format.name).getChildFile ("0.1.0-learn-bar1-cc12.state") });
    // 16' as its grid of 0.001 holds a controller value.
    const auto bar1For = [] (int controllerValue) { return std::round (controllerValue / 127.0f * 1000.0f) / 1000.0f; };

    rir::host::PluginHost host;
    auto plugin = load (host, format);
    ASSERT_NE (plugin, nullptr);
    pinned::prepare (*plugin);
    plugin->setStateInformation (learnt.getData(), (int) learnt.getSize());

    constexpr int moves[] = { 127, 0, 64, 64, 100 };
    juce::MemoryBlock saved;
    for (const int value : moves)
    {
        move (*plugin, 1, value);
        saved = savedBy (*plugin);
        EXPECT_NEAR (pinned::valuesIn (pinned::ownState (saved))["bar1"], bar1For (value), 1.0e-6f) << "saved after the move to " << value;
        // The host shows the controller's own step (64 / 127), which the parameter holds on its grid.
        EXPECT_NEAR (hostedParameters (*plugin, format)[0]->getValue(), bar1For (value), 0.5e-3f) << "shown after the move to " << value;
    }
    plugin->releaseResources();

    // Reopened, it shows the last value and plays as the pinned project with 16' written there by
    // hand; and not as one left where the first move put it (the control: the performance tells
    // the two apart).
    const auto render = [&] (const juce::MemoryBlock& state)
    {
        std::pair<float, juce::AudioBuffer<float>> result { -1.0f, {} };
        if (auto instance = load (host, format))
        {
            pinned::prepare (*instance);
            instance->setStateInformation (state.getData(), (int) state.getSize());
            result.second = pinned::play (*instance);
            result.first = hostedParameters (*instance, format)[0]->getValue();
            instance->releaseResources();
        }
        return result;
    };
    const auto learntWithBar1At = [&] (float bar1)
    {
        const auto own = pinned::ownState (learnt);
        auto tree = juce::ValueTree::readFromData (own.getData(), own.getSize());
        tree.getChildWithProperty ("id", "bar1").setProperty ("value", bar1, nullptr);
        juce::MemoryBlock edited;
        juce::MemoryOutputStream stream (edited, false);
        tree.writeToStream (stream);
        stream.flush();
        return pinned::withOwnState (learnt, edited);
    };
    const float last = bar1For (moves[std::size (moves) - 1]);
    const auto [shown, reopened] = render (saved);
    EXPECT_NEAR (shown, last, 1.0e-6f) << "reopened";
    EXPECT_LE (pinned::largestDifference (reopened, render (learntWithBar1At (last)).second), sampleTolerance);
    EXPECT_GT (pinned::largestDifference (reopened, render (learntWithBar1At (bar1For (moves[0]))).second), 100.0f * sampleTolerance);
}

namespace
{
    void writeValues (const pinned::Files& files, const std::map<juce::String, float>& values)
    {
        juce::String text;
        for (const auto& id : pinned::parameterIds())
            text << id << " " << juce::String::formatted ("%.9g", (double) values.at (id)) << "\n";
        ASSERT_TRUE (files.values().replaceWithText (text));
    }

    void writeAudio (const pinned::Files& files, const juce::AudioBuffer<float>& audio)
    {
        juce::MemoryOutputStream stream;
        for (int i = 0; i < pinned::numSamples; ++i)
            for (int ch = 0; ch < 2; ++ch)
                stream.writeFloat (audio.getSample (ch, i)); // little-endian
        ASSERT_TRUE (files.audio().replaceWithData (stream.getData(), stream.getDataSize()));
    }

    // The edited state: every parameter away from its default and from every program's value.
    constexpr float editedValues[14] = { 0.347f, 0.452f, 0.163f, 0.258f, 0.541f, 0.672f, 0.815f, 0.936f, 0.774f,
                                         0.487f, 0.633f, 0.561f, 0.712f, -4.3f };

    // Our own state with one more part: one controller mapped (16' on controller 12 of channel 1,
    // not inverted), or Program Change recalling presets.
    juce::MemoryBlock withPart (const juce::MemoryBlock& own, const juce::ValueTree& part)
    {
        auto tree = juce::ValueTree::readFromData (own.getData(), own.getSize());
        tree.appendChild (part.createCopy(), nullptr);
        juce::MemoryBlock result;
        juce::MemoryOutputStream stream (result, false);
        tree.writeToStream (stream);
        return result;
    }

    juce::ValueTree oneMapping()
    {
        juce::ValueTree mappings ("MIDI_LEARN");
        mappings.appendChild (juce::ValueTree ("MAP", { { "param", "bar1" }, { "channel", 1 }, { "cc", 12 }, { "inverted", false } }), nullptr);
        return mappings;
    }

    // What a host stores for a factory program chosen through it, for the edited state, or for
    // the defaults with one controller mapped ("learn") or with Program Change recalling presets
    // ("program-change"), which the plug-in holds after reading it and saves again itself.
    juce::MemoryBlock savedState (const Format& format, const juce::String& programName)
    {
        rir::host::PluginHost host;
        auto plugin = load (host, format);
        juce::MemoryBlock state;
        if (plugin == nullptr)
            return state;

        if (programName == "learn" || programName == "program-change")
        {
            pinned::prepare (*plugin);
            juce::MemoryBlock defaults;
            plugin->getStateInformation (defaults);
            const auto part = programName == "learn" ? oneMapping() : juce::ValueTree ("PROGRAM_CHANGE", { { "recall", true } });
            const auto withIt = pinned::withOwnState (defaults, withPart (pinned::ownState (defaults), part));
            plugin->setStateInformation (withIt.getData(), (int) withIt.getSize());
        }
        else if (programName.isEmpty())
        {
            const auto parameters = hostedParameters (*plugin, format);
            for (size_t i = 0; i < parameters.size(); ++i)
                parameters[i]->setValueNotifyingHost (normalised (format, (int) i, editedValues[i]));
        }
        else
        {
            // LV2 presets come in the host's order: programs are chosen by name. A fresh VST3
            // instance reports program 0 as current, so its host sends nothing for it: it is
            // reached through Jazz Trio, whose settings Full Gospel all overwrites.
            const auto indexOf = [&plugin] (const juce::String& name)
            {
                for (int i = 0; i < plugin->getNumPrograms(); ++i)
                    if (plugin->getProgramName (i) == name)
                        return i;
                return -1;
            };
            const int program = indexOf (programName);
            EXPECT_GE (program, 0) << programName;
            if (plugin->getCurrentProgram() == program)
                plugin->setCurrentProgram (indexOf ("Jazz Trio"));
            plugin->setCurrentProgram (program);
        }

        // A host passes edits on with the next block.
        pinned::prepare (*plugin);
        juce::AudioBuffer<float> block (2, pinned::blockSize);
        juce::MidiBuffer midi;
        plugin->processBlock (block, midi);
        plugin->releaseResources();

        plugin->getStateInformation (state);
        return state;
    }
}

// Writes the pinned files of this build where there are none yet. Run by hand, once per version
// (with the LV2 test home, so that no installed copy is loaded in place of the built bundle):
//   HOME=build/tests/host_tests-home xvfb-run -a build/tests/host_tests --gtest_also_run_disabled_tests
//       --gtest_filter='PinnedStateWriter.*'
TEST (PinnedStateWriter, DISABLED_WritesThisBuildsStatesBesideTheEarlierOnes)
{
    rir::host::PluginHost host;
    const auto types = host.describe (Format::vst3().bundle());
    ASSERT_EQ (types.size(), 1);
    const auto version = types.getFirst()->version;

    const std::pair<const char*, const char*> states[] = {
        { "full-gospel", "Full Gospel" }, { "jazz-trio", "Jazz Trio" }, { "rock-888", "Rock 888" },
        { "flute-stop", "Flute Stop" }, { "edited", "" }, { "learn-bar1-cc12", "learn" },
        { "program-change-on", "program-change" } };

    for (const auto* format : hostedFormats)
        for (const auto& [name, programName] : states)
        {
            const pinned::Files files { pinned::folderOf (format->name).getChildFile (version + "-" + name + ".state") };
            SCOPED_TRACE (files.state.getFullPathName());
            if (files.state.exists() && files.values().exists() && files.audio().exists())
                continue; // written by an earlier run: never overwritten
            ASSERT_FALSE (files.state.exists() || files.values().exists() || files.audio().exists()) << "a partial set";
            ASSERT_TRUE (files.state.getParentDirectory().createDirectory());

            const auto state = savedState (*format, programName);
            const auto values = pinned::valuesIn (pinned::ownState (state));
            ASSERT_EQ (values.size(), 14u);
            const auto reopened = replay (*format, state);
            ASSERT_EQ (reopened.values.size(), 14u);

            ASSERT_TRUE (files.state.replaceWithData (state.getData(), state.getSize()));
            writeValues (files, values);
            writeAudio (files, reopened.audio);
        }
}
