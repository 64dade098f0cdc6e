// Loads the built VST3 and LV2 bundles through JUCE's hosting code and checks what a DAW sees:
// every behaviour is checked in both formats, and the two formats against each other.
#include "AllocationCounter.h"
#include "HostedFormat.h"
#include "engine/ParameterTable.h"
#include "RenderInBlocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <utility>
#include <vector>

namespace
{
    // The fourteen parameters as a host should see them, from the parameter table: the default
    // in its own range, which each format normalises its own way (-60..6 dB for the volume).
    struct HostParameter { const char* id; const char* name; juce::NormalisableRange<float> range; float defaultValue; };

    const std::vector<HostParameter> hostParameters = []
    {
        std::vector<HostParameter> result;
        for (const auto& spec : Params::table)
            result.push_back ({ spec.id, spec.name, { spec.minimum, spec.maximum, spec.step, spec.skew }, spec.defaultValue });
        return result;
    }();

    // What a host of each format should report beyond the shared fixture.
    struct Format : test::HostedFormat
    {
        const char* category;
        double tailSeconds;                    // LV2 has no tail length
        const char* version;                   // JUCE's LV2 host reads no version
        bool acceptsMono;                      // an LV2 plug-in's ports are fixed
        std::vector<const char*> listedNames;  // every automatable parameter in the host's order
    };

    // How a failing test names its format.
    void PrintTo (const Format& format, std::ostream* out) { *out << format.name; }

    // Our parameters' names around the framework's: in the table's order, or sorted by ID (as
    // the URIs JUCE's LV2 host sorts them by).
    std::vector<const char*> listedAround (std::vector<const char*> before, bool sortedById, std::vector<const char*> after)
    {
        std::vector<const Params::Spec*> specs;
        for (const auto& spec : Params::table)
            specs.push_back (&spec);
        if (sortedById)
            std::sort (specs.begin(), specs.end(), [] (auto* a, auto* b) { return std::string (a->id) < b->id; });

        for (const auto* spec : specs)
            before.push_back (spec->name);
        before.insert (before.end(), after.begin(), after.end());
        return before;
    }

    // A VST3 host lists our parameters in our order, then the framework's; JUCE's LV2 host
    // lists the bypass (the "enabled" port) first, then the parameters sorted by URI.
    const Format vst3 { test::HostedFormat::vst3(), "Instrument|Synth", 8.0, "0.1.0", true,
                        listedAround ({}, false, { "Bypass", "Program" }) };
   #if JUCE_PLUGINHOST_LV2
    const Format lv2  { test::HostedFormat::lv2(), "Instrument Plugin", 0.0, "", false,
                        listedAround ({ "Bypass" }, true, {}) };
    const std::vector<Format> hostedFormats { vst3, lv2 };
   #else
    const std::vector<Format> hostedFormats { vst3 }; // LV2 is built and hosted on Linux only
   #endif

    juce::Array<juce::AudioProcessorParameter*> automatableParameters (juce::AudioPluginInstance& instance)
    {
        juce::Array<juce::AudioProcessorParameter*> result;
        for (auto* parameter : instance.getParameters())
            if (parameter->isAutomatable())
                result.add (parameter);
        return result;
    }

    // Our fourteen parameters in the table's order, found by the IDs the host reports.
    std::vector<juce::AudioProcessorParameter*> organParameters (juce::AudioPluginInstance& instance, const Format& format)
    {
        juce::StringArray ids;
        for (const auto& expected : hostParameters)
            ids.add (expected.id);
        return format.parameters (instance, ids);
    }

    // A host passes parameter edits and restored state on with the next block its audio plays
    // (JUCE's LV2 host sends them as messages to the plug-in's control port).
    void passEditsOn (juce::AudioPluginInstance& plugin)
    {
        plugin.setPlayConfigDetails (0, 2, 48000.0, 512);
        plugin.prepareToPlay (48000.0, 512);
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        plugin.processBlock (buffer, midi);
        plugin.releaseResources();
    }

    std::unique_ptr<juce::AudioPluginInstance> loadFormat (rir::host::PluginHost& host, const Format& format)
    {
        juce::String error;
        auto instance = format.load (host, 48000.0, 512, error);
        EXPECT_TRUE (error.isEmpty()) << error;
        return instance;
    }

    class HostedPlugin : public ::testing::TestWithParam<Format>
    {
    protected:
        void SetUp() override
        {
            ASSERT_TRUE (bundle.isDirectory()) << bundle.getFullPathName();
            plugin = load();
            ASSERT_NE (plugin, nullptr);
            parameters = organParameters (*plugin, format);
            for (size_t i = 0; i < parameters.size(); ++i)
                ASSERT_NE (parameters[i], nullptr) << hostParameters[i].id << " as " << format.hostIdOf (hostParameters[i].id);
        }

        std::unique_ptr<juce::AudioPluginInstance> load() { return loadFormat (host, format); }

        const Format& format = GetParam();
        const juce::File bundle = format.bundle();
        rir::host::PluginHost host;
        std::unique_ptr<juce::AudioPluginInstance> plugin;
        std::vector<juce::AudioProcessorParameter*> parameters;
    };

    std::string formatName (const ::testing::TestParamInfo<Format>& info) { return info.param.name; }
}

INSTANTIATE_TEST_SUITE_P (Formats, HostedPlugin, ::testing::ValuesIn (hostedFormats), formatName);

TEST_P (HostedPlugin, DescribesItselfAsAStereoInstrumentFromDavIravo)
{
    const auto types = host.describe (bundle);
    ASSERT_EQ (types.size(), 1);
    const auto& description = *types.getFirst();

    EXPECT_EQ (description.name, "RUV AZOZU");
    EXPECT_EQ (description.manufacturerName, "DAV Iravo");
    EXPECT_EQ (description.version, format.version);
    EXPECT_EQ (description.pluginFormatName, format.name);
    EXPECT_EQ (description.category, format.category);
    EXPECT_TRUE (description.isInstrument);
    EXPECT_EQ (description.numInputChannels, 0);
    EXPECT_EQ (description.numOutputChannels, 2);

    EXPECT_EQ (plugin->getName(), "RUV AZOZU");
    EXPECT_TRUE (plugin->acceptsMidi());
    EXPECT_FALSE (plugin->producesMidi());
    EXPECT_DOUBLE_EQ (plugin->getTailLengthSeconds(), format.tailSeconds);
    EXPECT_TRUE (plugin->hasEditor());
}

TEST_P (HostedPlugin, OffersAStereoOutputAcceptsMonoAndRefusesSurround)
{
    EXPECT_EQ (plugin->getBusCount (true), 0);
    ASSERT_EQ (plugin->getBusCount (false), 1);
    EXPECT_EQ (plugin->getBus (false, 0)->getName(), "Output");
    EXPECT_EQ (plugin->getChannelLayoutOfBus (false, 0), juce::AudioChannelSet::stereo());
    EXPECT_TRUE (plugin->getBus (false, 0)->isEnabled());

    auto layoutWith = [] (const juce::AudioChannelSet& output)
    {
        juce::AudioProcessor::BusesLayout layout;
        layout.outputBuses.add (output);
        return layout;
    };

    EXPECT_TRUE (plugin->checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::stereo())));
    EXPECT_EQ (plugin->checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::mono())), format.acceptsMono);
    EXPECT_FALSE (plugin->checkBusesLayoutSupported (layoutWith (juce::AudioChannelSet::create5point1())));
}

TEST_P (HostedPlugin, ListsTheFourteenParametersWithTheFrameworksOwn)
{
    const auto listed = automatableParameters (*plugin);
    ASSERT_EQ ((size_t) listed.size(), format.listedNames.size());
    for (size_t i = 0; i < format.listedNames.size(); ++i)
        EXPECT_EQ (listed[(int) i]->getName (100), format.listedNames[i]) << i;

    for (size_t i = 0; i < 14; ++i)
    {
        const auto& expected = hostParameters[i];
        SCOPED_TRACE (expected.id);
        EXPECT_TRUE (listed.contains (parameters[i]));
        EXPECT_EQ (parameters[i]->getName (100), expected.name);
        const auto defaultValue = format.normalised (expected.range, expected.defaultValue);
        EXPECT_NEAR (parameters[i]->getDefaultValue(), defaultValue, 1e-5f);
        EXPECT_NEAR (parameters[i]->getValue(), defaultValue, 1e-5f);
    }

    if (format.isVst3())
    {
        EXPECT_EQ (listed[15]->getNumSteps(), 4);
    }
}

TEST_P (HostedPlugin, ShowsParameterValuesAsPercentAndDecibelTexts)
{
    if (! format.isVst3())
        GTEST_SKIP() << "LV2 carries no value texts: its hosts show the numbers";

    struct Case { int index; float normalised; const char* text; };
    const Case cases[] = {
        { 0, 0.9f, "90 %" }, { 1, 0.0f, "0 %" }, { 8, 1.0f, "100 %" }, { 12, 0.25f, "25 %" },
        { 13, 0.0f, "-60.0 dB" }, { 13, 1.0f, "6.0 dB" }, { 13, 0.49953f, "-10.0 dB" },
    };
    for (const auto& c : cases)
        EXPECT_EQ (parameters[(size_t) c.index]->getText (c.normalised, 100), c.text) << hostParameters[(size_t) c.index].id;
}

TEST_P (HostedPlugin, OffersTheFourFactoryProgramsByName)
{
    juce::StringArray expected { "Full Gospel", "Jazz Trio", "Rock 888", "Flute Stop" };
    juce::StringArray names;
    for (int i = 0; i < plugin->getNumPrograms(); ++i)
        names.add (plugin->getProgramName (i));

    // LV2 presets have no order: JUCE's host lists them as lilv finds them.
    if (! format.isVst3())
    {
        expected.sort (false);
        names.sort (false);
    }
    EXPECT_EQ (names, expected);
}

TEST_P (HostedPlugin, StateRoundTripsIntoASecondInstance)
{
    // Values on the parameters' grids, so that the plug-in's snapping does not move them.
    const std::pair<int, float> edits[] = { { 0, 0.1f }, { 4, 0.5f }, { 10, 0.8f }, { 12, 1.0f }, { 13, 0.0f } };
    for (const auto& [index, value] : edits)
        parameters[(size_t) index]->setValueNotifyingHost (value);
    passEditsOn (*plugin);

    juce::MemoryBlock state;
    plugin->getStateInformation (state);
    ASSERT_GT (state.getSize(), 0u);

    auto second = load();
    ASSERT_NE (second, nullptr);
    second->setStateInformation (state.getData(), (int) state.getSize());
    passEditsOn (*second);

    const auto restored = organParameters (*second, format);
    for (size_t i = 0; i < 14; ++i)
        EXPECT_NEAR (restored[i]->getValue(), parameters[i]->getValue(), 1e-4f) << hostParameters[i].id;
    for (const auto& [index, value] : edits)
        EXPECT_NEAR (restored[(size_t) index]->getValue(), value, 1e-4f) << hostParameters[(size_t) index].id;
}

TEST_P (HostedPlugin, ProcessesSilentBlocksAsSilence)
{
    plugin->setPlayConfigDetails (0, 2, 48000.0, 512);
    plugin->prepareToPlay (48000.0, 512);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;

    for (int block = 0; block < 20; ++block)
    {
        buffer.clear();
        plugin->processBlock (buffer, midi);

        // The overdrive's memory starts below its bias point, so the very first sample after a
        // reset is not zero; everything after it is.
        const int first = block == 0 ? 1 : 0;
        for (int ch = 0; ch < 2; ++ch)
        {
            EXPECT_EQ (buffer.getMagnitude (ch, first, 512 - first), 0.0f) << "block " << block;
            EXPECT_TRUE (std::isfinite (buffer.getSample (ch, 0)));
        }
    }

    plugin->releaseResources();
}

namespace
{
    void setAll (const std::vector<juce::AudioProcessorParameter*>& parameters,
                 std::initializer_list<std::pair<int, float>> values)
    {
        for (const auto& [index, value] : values)
            parameters[(size_t) index]->setValueNotifyingHost (value);
    }

    // Plays several instances block by block in turn, each with its own events, as a host plays
    // two tracks: prepared for host-sized blocks first, released after.
    std::vector<juce::AudioBuffer<float>> renderInTurn (const std::vector<juce::AudioPluginInstance*>& plugins,
                                                        const std::vector<juce::MidiBuffer>& events, int numSamples)
    {
        constexpr int blockSize = 512;
        std::vector<juce::AudioProcessor*> processors;
        for (auto* plugin : plugins)
        {
            plugin->setPlayConfigDetails (0, 2, 48000.0, blockSize);
            plugin->prepareToPlay (48000.0, blockSize);
            processors.push_back (plugin);
        }

        auto outputs = test::renderInBlocks (processors, events, numSamples, blockSize);

        for (auto* plugin : plugins)
            plugin->releaseResources();
        return outputs;
    }

    // Seconds of audio from one instance, with the given events at absolute positions.
    juce::AudioBuffer<float> renderThroughHost (juce::AudioPluginInstance& plugin, int numSamples,
                                                const juce::MidiBuffer& events)
    {
        return std::move (renderInTurn ({ &plugin }, { events }, numSamples)[0]);
    }
}

TEST_P (HostedPlugin, AMidiNoteSoundsAtItsPitchInStereo)
{
    // Only the 8' drawbar, no percussion, vibrato or drive: note 69 is a 440 Hz tone.
    setAll (parameters, { { 0, 0.0f }, { 2, 1.0f }, { 3, 0.0f }, { 5, 0.0f }, { 8, 0.0f },
                       { 9, 0.0f }, { 10, 0.0f }, { 12, 0.0f } });

    juce::MidiBuffer events;
    events.addEvent (juce::MidiMessage::noteOn (1, 69, 1.0f), 1000);
    const auto out = renderThroughHost (*plugin, 48128, events);

    for (int ch = 0; ch < 2; ++ch)
    {
        EXPECT_EQ (out.getMagnitude (ch, 1, 999), 0.0f);
        EXPECT_GT (out.getRMSLevel (ch, 4800, 43000), 0.01f); // about 0.037 at the default -10 dB
    }

    // Count upward crossings of the signal's mean over one second after the attack.
    double mean = 0.0;
    for (int i = 4800; i < 48000; ++i)
        mean += out.getSample (0, i) + out.getSample (1, i);
    mean /= 43200.0;

    int crossings = 0;
    for (int i = 4801; i < 48000; ++i)
        crossings += (out.getSample (0, i - 1) + out.getSample (1, i - 1) < mean
                      && out.getSample (0, i) + out.getSample (1, i) >= mean) ? 1 : 0;
    EXPECT_NEAR (crossings / 0.9, 440.0, 2.0);
}

TEST_P (HostedPlugin, OutputStaysFiniteWhateverTheParameters)
{
    juce::Random random (99);

    for (int trial = 0; trial < 6; ++trial)
    {
        for (auto* parameter : parameters)
            parameter->setValueNotifyingHost (trial < 2 ? (float) trial : random.nextFloat());

        juce::MidiBuffer events;
        for (int note = 0; note < 128; note += 5)
            events.addEvent (juce::MidiMessage::noteOn (1 + note % 16, note, (juce::uint8) (1 + note % 127)), note * 37);

        const auto out = renderThroughHost (*plugin, 24576, events);
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < out.getNumSamples(); ++i)
                ASSERT_TRUE (std::isfinite (out.getSample (ch, i))) << "trial " << trial;
        EXPECT_GT (out.getMagnitude (0, out.getNumSamples()), 0.0f);
    }
}

TEST_P (HostedPlugin, ProcessBlockAllocatesNothingWhileStealingPedallingAndAutomated)
{
    if (! test::AllocationCounter::isAvailable())
        GTEST_SKIP() << "allocations are not counted in sanitizer builds";
    if (! format.isVst3())
        GTEST_SKIP() << "JUCE 7.0.5's LV2 host grows its own message buffer inside processBlock";

    constexpr int blockSize = 512;
    plugin->setPlayConfigDetails (0, 2, 48000.0, blockSize);
    plugin->prepareToPlay (48000.0, blockSize);

    juce::AudioBuffer<float> buffer (2, blockSize);
    juce::MidiBuffer midi;
    midi.ensureSize (4096); // a host hands over a buffer with room for its events

    // Three new keys a block and one released, so all eight voices stay busy and most new keys
    // steal one; the sustain pedal is down for 4 blocks of every 8; every parameter moves. The
    // first 20 blocks are not counted: the framework's hosting code grows its own event and
    // parameter queues to fit them, once.
    juce::Random random (5);
    long allocations = 0;
    for (int block = -20; block < 200; ++block)
    {
        for (auto* parameter : parameters)
            parameter->setValue (random.nextFloat());

        midi.clear();
        for (int i = 0; i < 3; ++i)
            midi.addEvent (juce::MidiMessage::noteOn (1, random.nextInt ({ 24, 108 }), 0.8f), random.nextInt (blockSize));
        midi.addEvent (juce::MidiMessage::noteOff (1, random.nextInt ({ 24, 108 })), random.nextInt (blockSize));
        if (block % 4 == 0)
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 64, block % 8 == 0 ? 127 : 0), 0);

        const test::AllocationCounter counter;
        plugin->processBlock (buffer, midi);
        if (block >= 0)
            allocations += counter.count();
    }

    EXPECT_EQ (allocations, 0);
    plugin->releaseResources();
}

namespace
{
    juce::MidiBuffer chord (std::initializer_list<int> notes, int at = 100)
    {
        juce::MidiBuffer events;
        for (int note : notes)
            events.addEvent (juce::MidiMessage::noteOn (1, note, 0.8f), at);
        return events;
    }

    float largestDifference (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        float difference = 0.0f;
        for (int ch = 0; ch < 2; ++ch)
            for (int i = 0; i < a.getNumSamples(); ++i)
                difference = juce::jmax (difference, std::abs (a.getSample (ch, i) - b.getSample (ch, i)));
        return difference;
    }

}

TEST_P (HostedPlugin, CorruptOrForeignStateChangesNothing)
{
    setAll (parameters, { { 0, 0.1f }, { 4, 0.5f }, { 10, 0.8f }, { 12, 1.0f } });
    const auto sound = [this] { return renderInTurn ({ plugin.get() }, { chord ({ 48, 55, 64 }) }, 12288)[0]; };
    sound(); // the host passes the edits on in the first block
    const auto before = sound();
    ASSERT_LE (largestDifference (sound(), before), 1.0e-6f) << "not repeatable";
    std::vector<float> values;
    for (auto* parameter : parameters)
        values.push_back (parameter->getValue());

    juce::MemoryBlock good;
    plugin->getStateInformation (good);

    juce::MemoryBlock noise (4096);
    juce::Random (7).fillBitsRandomly (noise.getData(), noise.getSize());
    const juce::String xml ("<?xml version=\"1.0\"?>\n<PARAMETERS><PARAM id=\"bar1\" value=\"1\"/></PARAMETERS>");

    std::vector<std::pair<const char*, juce::MemoryBlock>> blobs {
        { "random bytes", noise },
        { "the first half of a good state", juce::MemoryBlock (good.getData(), good.getSize() / 2) },
        { "foreign XML", juce::MemoryBlock (xml.toRawUTF8(), xml.getNumBytesAsUTF8()) },
    };

   #if JUCE_PLUGINHOST_LV2
    // The other format's state, as a host that mixes up its sessions would pass it.
    rir::host::PluginHost otherHost;
    auto other = loadFormat (otherHost, format.isVst3() ? lv2 : vst3);
    ASSERT_NE (other, nullptr);
    juce::MemoryBlock foreign;
    other->getStateInformation (foreign);
    blobs.emplace_back ("the other format's state", foreign);
   #endif

    for (const auto& [what, blob] : blobs)
    {
        SCOPED_TRACE (what);
        plugin->setStateInformation (blob.getData(), (int) blob.getSize());

        for (size_t i = 0; i < parameters.size(); ++i)
            EXPECT_NEAR (parameters[i]->getValue(), values[i], 1e-6f) << hostParameters[i].id;
        EXPECT_LE (largestDifference (sound(), before), 1.0e-6f);
    }
}

#if JUCE_WINDOWS
// A Windows host may scan the bundle folder or the module inside it; the module sits where the
// VST3 layout puts it (Contents/x86_64-win/, named as the bundle) and is found either way.
TEST (HostedVst3, IsFoundThroughItsBundleFolderAndThroughItsModule)
{
    const juce::File module (vst3.binary);
    const auto bundle = rir::host::bundleFor (module);
    ASSERT_TRUE (module.existsAsFile()) << module.getFullPathName();
    EXPECT_EQ (module.getParentDirectory().getFileName(), "x86_64-win");
    EXPECT_EQ (module.getParentDirectory().getParentDirectory().getFileName(), "Contents");
    EXPECT_EQ (module.getFileName(), bundle.getFileName());

    rir::host::PluginHost host;
    const auto throughBundle = host.describe (bundle);
    ASSERT_EQ (throughBundle.size(), 1);

    juce::VST3PluginFormat format;
    juce::OwnedArray<juce::PluginDescription> throughModule;
    format.findAllTypesForFile (throughModule, module.getFullPathName());
    ASSERT_EQ (throughModule.size(), 1);
    EXPECT_EQ (throughModule[0]->name, "RUV AZOZU");
    EXPECT_EQ (throughModule[0]->uniqueId, throughBundle[0]->uniqueId);
}
#endif

#if JUCE_PLUGINHOST_LV2
// Both formats wrap one engine: a fresh instance of each, set to the same program, plays the
// same samples. (Program 0 is left out: a fresh instance already reports it as current, so
// JUCE's VST3 host sends no change for it, while an LV2 preset is always applied.)
TEST (HostedFormats, ProgramsSoundTheSameAsLv2AndAsVst3)
{
    std::vector<juce::AudioBuffer<float>> programs;
    for (int program = 1; program < 4; ++program)
    {
        rir::host::PluginHost host;
        auto fromVst3 = loadFormat (host, vst3);
        auto fromLv2 = loadFormat (host, lv2);
        ASSERT_NE (fromVst3, nullptr);
        ASSERT_NE (fromLv2, nullptr);

        // LV2 presets come in the host's order: the programs are matched by name.
        const auto name = fromVst3->getProgramName (program);
        SCOPED_TRACE (name);
        fromVst3->setCurrentProgram (program);
        for (int i = 0; i < fromLv2->getNumPrograms(); ++i)
            if (fromLv2->getProgramName (i) == name)
                fromLv2->setCurrentProgram (i);
        ASSERT_EQ (fromLv2->getProgramName (fromLv2->getCurrentProgram()), name);

        const auto events = chord ({ 41, 53, 60, 64, 67, 72 });
        const auto out = renderInTurn ({ fromVst3.get(), fromLv2.get() }, { events, events }, 24576);

        EXPECT_GT (out[0].getRMSLevel (0, 2048, 20000), 0.01f);
        EXPECT_LE (largestDifference (out[0], out[1]), 1.0e-6f);
        for (const auto& earlier : programs)
            EXPECT_GT (largestDifference (out[0], earlier), 0.01f) << "sounds like an earlier program";
        programs.push_back (out[0]);
    }
}

// A host that loads both formats into one process gets two instruments that share nothing:
// each plays, in turn with the other, exactly what it plays alone.
TEST (HostedFormats, Lv2AndVst3SideBySideAreIndependent)
{
    const std::vector<juce::MidiBuffer> events { chord ({ 60, 64 }), chord ({ 43, 50 }, 3000) };
    const auto setUp = [] (juce::AudioPluginInstance& plugin, const Format& format, int program, float drive)
    {
        plugin.setCurrentProgram (program);
        organParameters (plugin, format)[12]->setValueNotifyingHost (drive);
    };

    std::vector<juce::AudioBuffer<float>> alone;
    for (const auto* format : { &vst3, &lv2 })
    {
        rir::host::PluginHost host;
        auto plugin = loadFormat (host, *format);
        ASSERT_NE (plugin, nullptr);
        const bool isVst3 = format == &vst3;
        setUp (*plugin, *format, isVst3 ? 3 : 0, isVst3 ? 0.0f : 1.0f);
        alone.push_back (renderInTurn ({ plugin.get() }, { events[isVst3 ? 0 : 1] }, 16384)[0]);
    }

    rir::host::PluginHost host;
    auto fromVst3 = loadFormat (host, vst3);
    auto fromLv2 = loadFormat (host, lv2);
    ASSERT_NE (fromVst3, nullptr);
    ASSERT_NE (fromLv2, nullptr);
    setUp (*fromVst3, vst3, 3, 0.0f);
    setUp (*fromLv2, lv2, 0, 1.0f);
    const auto together = renderInTurn ({ fromVst3.get(), fromLv2.get() }, events, 16384);

    EXPECT_GT (largestDifference (alone[0], alone[1]), 0.01f);
    EXPECT_LE (largestDifference (together[0], alone[0]), 1.0e-6f);
    EXPECT_LE (largestDifference (together[1], alone[1]), 1.0e-6f);
}
#endif
