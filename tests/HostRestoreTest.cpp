// A state the host restores comes back as the host saw it when it saved, whatever the session did
// before: programs chosen in the host's list, parameters moved, blocks processed. Checked through
// the built VST3 and LV2 bundles in JUCE's hosts, as a DAW or a validator drives them.
#include "PluginHost.h"

#include <gtest/gtest.h>

#include <array>

namespace
{
    constexpr const char* organIds[] = { "bar1", "bar2", "bar3", "bar4", "bar5", "bar6", "bar7", "bar8", "bar9",
                                         "perc", "vibrato", "rotary", "drive", "volume" };
    constexpr size_t numOrganParameters = std::size (organIds);

    struct Format
    {
        const char* name;
        const char* binary;
        bool isVst3;
    };

    void PrintTo (const Format& format, std::ostream* out) { *out << format.name; }

    const Format vst3 { "VST3", RUV_VST3_BINARY, true };
    const Format lv2  { "LV2", RUV_LV2_BINARY, false };

    // A VST3 host names a parameter by the numeric id hashed from its ID string; JUCE's LV2 host by
    // the URI of its property.
    juce::String hostIdOf (const Format& format, const char* id)
    {
        if (format.isVst3)
            return juce::String ((int) ((juce::uint32) juce::String (id).hashCode() & 0x7fffffffu));

        return juce::String ("des:https://daviravo.org/plugins/ruv-azozu:") + id;
    }

    using Values = std::array<float, numOrganParameters>;

    // One hosted instance and what its host shows of our fourteen parameters.
    struct Hosted
    {
        explicit Hosted (const Format& f) : format (f)
        {
            juce::String error;
            plugin = host.load (rir::host::bundleFor (juce::File (format.binary)), 48000.0, 512, error);
            if (plugin == nullptr)
            {
                ADD_FAILURE() << error;
                return;
            }

            for (size_t i = 0; i < numOrganParameters; ++i)
                for (auto* parameter : plugin->getParameters())
                    if (auto* hosted = dynamic_cast<juce::HostedAudioProcessorParameter*> (parameter))
                        if (hosted->getParameterID() == hostIdOf (format, organIds[i]))
                            parameters[i] = parameter;

            for (size_t i = 0; i < numOrganParameters; ++i)
                if (parameters[i] == nullptr)
                    ADD_FAILURE() << organIds[i] << " not found";

            plugin->setPlayConfigDetails (0, 2, 48000.0, 512);
            plugin->prepareToPlay (48000.0, 512);
        }

        ~Hosted()
        {
            if (plugin != nullptr)
                plugin->releaseResources();
        }

        bool isValid() const
        {
            return plugin != nullptr && std::find (parameters.begin(), parameters.end(), nullptr) == parameters.end();
        }

        // A block, then the host's message loop for a moment, as between a DAW's callbacks: what
        // the plug-in reports during a block reaches the host's parameters from there.
        void processBlock()
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            plugin->processBlock (buffer, midi);
            juce::MessageManager::getInstance()->runDispatchLoopUntil (40);
        }

        Values values() const
        {
            Values result {};
            for (size_t i = 0; i < numOrganParameters; ++i)
                result[i] = parameters[i]->getValue();
            return result;
        }

        juce::MemoryBlock state() const
        {
            juce::MemoryBlock block;
            plugin->getStateInformation (block);
            return block;
        }

        void restore (const juce::MemoryBlock& block)
        {
            plugin->setStateInformation (block.getData(), (int) block.getSize());
        }

        // A host lists LV2 presets in its own order: programs are chosen by name.
        void chooseProgram (const juce::String& name)
        {
            for (int i = 0; i < plugin->getNumPrograms(); ++i)
                if (plugin->getProgramName (i) == name)
                    plugin->setCurrentProgram (i);
        }

        juce::String programName() const { return plugin->getProgramName (plugin->getCurrentProgram()); }

        const Format& format;
        rir::host::PluginHost host;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::array<juce::AudioProcessorParameter*, numOrganParameters> parameters {};
    };

    // Values of our own, on the parameters' grids and apart from every factory program's.
    constexpr Values ownValues { 0.05f, 0.11f, 0.17f, 0.23f, 0.29f, 0.35f, 0.41f, 0.47f, 0.53f,
                                 0.59f, 0.65f, 0.71f, 0.77f, 0.83f };

    constexpr const char* programNames[] = { "Full Gospel", "Jazz Trio", "Rock 888", "Flute Stop" };

    // A session as a string of steps:
    //   B  a block (and the message loop)     M  every parameter to the values above
    //   0-3  the host chooses that program     S  the host saves the state
    //   X  the host moves the 16' drawbar      R  the host restores the state saved last
    struct Session
    {
        const char* name;
        const char* steps;
    };

    void PrintTo (const Session& session, std::ostream* out) { *out << session.name; }

    // What the host showed when it saved, and what it shows after the session.
    struct Outcome
    {
        Values atSave {}, atEnd {};
        juce::MemoryBlock saved;
        juce::String programBeforeRestore, programAtEnd;
    };

    Outcome play (Hosted& hosted, const char* steps)
    {
        Outcome outcome;
        for (const char* step = steps; *step != 0; ++step)
        {
            switch (*step)
            {
                case 'B': hosted.processBlock(); break;
                case 'M':
                    for (size_t i = 0; i < numOrganParameters; ++i)
                        hosted.parameters[i]->setValue (ownValues[i]);
                    break;
                case 'X':
                    hosted.parameters[0]->setValue (0.5f);
                    EXPECT_NE (outcome.atSave[0], 0.5f) << "the move must differ from the saved value";
                    break;
                case 'S':
                    outcome.saved = hosted.state();
                    outcome.atSave = hosted.values();
                    break;
                case 'R':
                    outcome.programBeforeRestore = hosted.programName();
                    hosted.restore (outcome.saved);
                    break;
                case ' ': break;
                default:
                    if (*step >= '0' && *step <= '3')
                        hosted.chooseProgram (programNames[*step - '0']);
                    else
                        ADD_FAILURE() << "unknown step " << *step;
            }
        }

        outcome.atEnd = hosted.values();
        outcome.programAtEnd = hosted.programName();
        return outcome;
    }

    void expectSame (const Values& actual, const Values& expected, const char* what)
    {
        for (size_t i = 0; i < numOrganParameters; ++i)
            EXPECT_NEAR (actual[i], expected[i], 2.0e-3f) << organIds[i] << " " << what;
    }

    class HostRestore : public ::testing::TestWithParam<std::tuple<Format, Session>> {};

    // Browsing programs in the host's list and then recalling a saved state, with the blocks a
    // running DAW processes. After the restore the host shows what it showed when it saved, the
    // plug-in holds the same (its state, opened in a new instance, shows it too) and the program
    // is unchanged by the restore.
    const Session sessions[] = {
        { "BrowseProgramsAndGoBack",        "BM B1B2B3B1B2B0B SB XB RB" },
        { "BrowseWithoutBlocksThenOneBlock", "BM 12312 0 B S XB RB" },
        { "OwnValuesAfterBrowsing",          "B 12312B M B S 2B XB RB" },
        { "RestoreTwice",                    "BM B1B3B SB XB RB 2B XB RB" },
    };

    std::string testName (const ::testing::TestParamInfo<HostRestore::ParamType>& info)
    {
        return std::string (std::get<1> (info.param).name) + "_" + std::get<0> (info.param).name;
    }
}

INSTANTIATE_TEST_SUITE_P (Sessions, HostRestore,
                          ::testing::Combine (::testing::Values (vst3, lv2), ::testing::ValuesIn (sessions)),
                          testName);

TEST_P (HostRestore, RecalledStateComesBackAsTheHostSawItWhenSaving)
{
    const auto& [format, session] = GetParam();
    Hosted hosted (format);
    ASSERT_TRUE (hosted.isValid());

    const auto outcome = play (hosted, session.steps);
    expectSame (outcome.atEnd, outcome.atSave, "after the restore");
    EXPECT_EQ (outcome.programAtEnd, outcome.programBeforeRestore);

    // The plug-in holds what it saved: its state now, opened in a new instance, shows the same.
    Hosted fresh (format);
    ASSERT_TRUE (fresh.isValid());
    fresh.restore (hosted.state());
    fresh.processBlock();
    expectSame (fresh.values(), outcome.atSave, "in a new instance");
}
