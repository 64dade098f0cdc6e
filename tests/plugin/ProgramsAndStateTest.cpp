/*
 * Checks the factory presets, the processor's program interface, and the save and restore path for
 * parameter state. Presets are loaded through setCurrentProgram, which writes only the parameters
 * a preset lists. State leaves through getStateInformation as an encoded value tree and returns
 * through setStateInformation. The tests show that restoring clamps out-of-range values, skips
 * non-finite ones, ignores unreadable blocks entirely and never moves the current program index.
 * Each check compares whole parameter maps from parameterValues before and after a call, so any
 * stray write to an unrelated parameter fails the test.
 */
#include "engine/ParameterTable.h"
#include "engine/Presets.h"
#include "TestHelpers.h"

#include <gtest/gtest.h>

#include <limits>
#include <set>

using test::parameterValues;
using test::saveState;
using test::setParameter;

TEST (FactoryPresets, FourNamedPresetsEachSettingEveryDrawbarWithinRangeAndNeverTheVolume)
{
    const auto& presets = Presets::getFactoryPresets();
    // A second call returning the same address shows the presets live in one shared table rather
    // than a copy per call.
    EXPECT_EQ (&presets, &Presets::getFactoryPresets());

    const char* names[] { "Full Gospel", "Jazz Trio", "Rock 888", "Flute Stop" };
    // ASSERT rather than EXPECT, because the loop below indexes names by preset position and a
    // size mismatch would read past the array.
    ASSERT_EQ (presets.size(), std::size (names));

    // Equal value lists collapse in the set, so the final size check fails if two presets list the
    // same values in the same order.
    std::set<std::vector<std::pair<juce::String, float>>> distinct;
    for (size_t i = 0; i < presets.size(); ++i)
    {
        const auto& preset = presets[i];
        SCOPED_TRACE (preset.name);
        EXPECT_EQ (preset.name, names[i]);
        distinct.insert (preset.values);

        // Each ID once and naming a parameter, each value in its range.
        OrganProcessor processor;
        std::set<juce::String> ids;
        for (const auto& [id, value] : preset.values)
        {
            // The second member of insert's result is false when the ID was already in the set,
            // which marks a duplicate.
            EXPECT_TRUE (ids.insert (id).second) << id << " listed twice";
            // The cast gives null both for an unknown ID and for a parameter that is not ranged;
            // the ASSERT stops before the range is read through a null pointer.
            auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.apvts.getParameter (id));
            ASSERT_NE (parameter, nullptr) << id;
            EXPECT_GE (value, parameter->getNormalisableRange().start) << id;
            EXPECT_LE (value, parameter->getNormalisableRange().end) << id;
        }

        // Loaded over a sound with every drawbar at 0.123 (no preset's value), it leaves no
        // drawbar behind, and the listener's volume stays where it was.
        for (size_t k = 0; k < Params::numDrawbars; ++k)
            setParameter (processor.apvts, Params::table[Params::bar1 + k].id, 0.123f);
        // The volume is set to a known value so that the equality check after loading shows
        // whether the preset wrote it.
        setParameter (processor.apvts, Params::idOf (Params::volume), -23.0f);
        auto before = parameterValues (processor.apvts);

        // Program indices follow the preset order, so index i loads presets[i].
        processor.setCurrentProgram ((int) i);

        auto after = parameterValues (processor.apvts);
        for (size_t k = 0; k < Params::numDrawbars; ++k)
        {
            const juce::String id = Params::table[Params::bar1 + k].id;
            // Every drawbar held 0.123 before loading, so a drawbar still equal to its earlier
            // value was not written by the preset.
            EXPECT_NE (after[id], before[id]) << id << " left as it was";
        }
        EXPECT_EQ (after[Params::idOf (Params::volume)], before[Params::idOf (Params::volume)]);
    }

    EXPECT_EQ (distinct.size(), presets.size()); // four different sounds
}

TEST (Programs, ReportFourFactoryNamesAndIgnoreOutOfRangeIndices)
{
    OrganProcessor processor;
    EXPECT_EQ (processor.getNumPrograms(), 4);
    EXPECT_EQ (processor.getProgramName (0), "Full Gospel");
    EXPECT_EQ (processor.getProgramName (3), "Flute Stop");
    // Indices below zero or past the last preset give an empty name rather than failing.
    EXPECT_EQ (processor.getProgramName (-1), "");
    EXPECT_EQ (processor.getProgramName (4), "");

    // A fresh instance says program 0 but holds the layout defaults, not that preset.
    EXPECT_EQ (processor.getCurrentProgram(), 0);
    // After program 0 is loaded at the end of the next test, perc reads 0, so reading 0.3 here
    // shows that no preset was applied at construction.
    EXPECT_FLOAT_EQ (parameterValues (processor.apvts)["perc"], 0.3f);

    processor.setCurrentProgram (3);
    const auto before = parameterValues (processor.apvts);

    // Each index is refused: the current program stays 3 and every value stays as program 3 left
    // it, down to the lowest int.
    for (int index : { -1, 4, 1000, std::numeric_limits<int>::min() })
    {
        processor.setCurrentProgram (index);
        EXPECT_EQ (processor.getCurrentProgram(), 3);
        EXPECT_EQ (parameterValues (processor.apvts), before);
    }

    // Program names are fixed, so renaming has no effect.
    processor.changeProgramName (0, "Renamed");
    EXPECT_EQ (processor.getProgramName (0), "Full Gospel");
}

TEST (Programs, LoadingAPresetSetsOnlyWhatItListsAndKeepsVolume)
{
    OrganProcessor processor;
    setParameter (processor.apvts, "volume", -3.0f);

    // Rock 888 is loaded first so that the parameters Jazz Trio leaves out carry Rock 888's
    // values.
    processor.setCurrentProgram (2); // "Rock 888"
    processor.setCurrentProgram (1); // "Jazz Trio", which does not list "drive"

    auto values = parameterValues (processor.apvts);
    EXPECT_EQ (processor.getCurrentProgram(), 1);
    // Jazz Trio does not list drive, so 0.55 here is the value Rock 888 left behind.
    EXPECT_FLOAT_EQ (values["drive"], 0.55f);
    // The -3 set before either load survives both, since neither preset writes the volume.
    EXPECT_FLOAT_EQ (values["volume"], -3.0f);
    EXPECT_FLOAT_EQ (values["vibrato"], 0.2f); // still the default: no preset here sets it

    // Every value Jazz Trio lists is applied exactly as listed.
    for (const auto& [id, value] : Presets::getFactoryPresets()[1].values)
        EXPECT_FLOAT_EQ (values[id], value) << id;

    processor.setCurrentProgram (0);
    // Loading program 0 moves perc from its 0.3 default to 0.
    EXPECT_FLOAT_EQ (parameterValues (processor.apvts)["perc"], 0.0f);
}

TEST (PersistedState, RoundTripsIntoANewInstanceAndReplacesTheDestination)
{
    OrganProcessor source;
    source.setCurrentProgram (2);
    setParameter (source.apvts, "volume", 3.7f);
    setParameter (source.apvts, "vibrato", 0.123f);
    setParameter (source.apvts, "bar7", 1.0f);

    // The block starts as 4096 zero bytes; its size matching a fresh save shows the contents were
    // replaced, not extended.
    juce::MemoryBlock block (4096, true); // must be replaced, not appended to
    source.getStateInformation (block);
    EXPECT_EQ (block.getSize(), saveState (source).getSize());

    const auto tree = juce::ValueTree::readFromData (block.getData(), block.getSize());
    // The saved form is a value tree whose root type is PARAMETERS, the same head the random-bytes
    // test imitates.
    EXPECT_EQ (tree.getType().toString(), "PARAMETERS");
    EXPECT_EQ (tree.getNumChildren(), 14);

    OrganProcessor restored;
    restored.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (parameterValues (restored.apvts), parameterValues (source.apvts));
    // The program index is not part of the saved state, so the copy stays at 0 although its source
    // was at 2.
    EXPECT_EQ (restored.getCurrentProgram(), 0);
}

TEST (PersistedState, UnreadableBlocksChangeNothing)
{
    OrganProcessor processor;
    processor.setCurrentProgram (3);
    const auto before = parameterValues (processor.apvts);
    const auto valid = saveState (processor);

    std::vector<juce::MemoryBlock> blocks;
    blocks.emplace_back();                                                   // empty
    blocks.emplace_back (64, true);                                          // zeros: empty type name
    // Three prefixes of a valid block: one byte, half, and all but the last byte; each one must be
    // refused as a whole.
    blocks.emplace_back (valid.getData(), 1);                                // truncated to one byte
    blocks.emplace_back (valid.getData(), valid.getSize() / 2);              // truncated midway
    blocks.emplace_back (valid.getData(), valid.getSize() - 1);              // last byte missing

    for (const auto& block : blocks)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        EXPECT_EQ (parameterValues (processor.apvts), before) << "block of " << block.getSize() << " bytes";
    }

    // A null pointer with a positive size, and then a negative size, must both be refused before
    // any byte is read.
    processor.setStateInformation (nullptr, 100);
    processor.setStateInformation (valid.getData(), -5);
    EXPECT_EQ (parameterValues (processor.apvts), before);
}

TEST (PersistedState, RandomBytesNeverCrashOrLeaveParametersOutOfRange)
{
    OrganProcessor processor;
    // A fixed seed makes the 300 trials repeat identically on every run.
    juce::Random random (1234);

    for (int trial = 0; trial < 300; ++trial)
    {
        // The range's upper end is excluded, so each block holds between 1 and 299 bytes.
        juce::MemoryBlock block ((size_t) random.nextInt ({ 1, 300 }));
        random.fillBitsRandomly (block.getData(), block.getSize());
        // Eleven bytes copy PARAMETERS and its terminating zero, the root type a real save starts
        // with, so the parser goes past the head on these trials.
        if (trial % 3 == 0)
            block.copyFrom ("PARAMETERS", 0, 11); // a plausible head with a corrupt body

        processor.setStateInformation (block.getData(), (int) block.getSize());
    }

    // Whatever the random blocks did, each parameter must end finite and inside its range.
    for (const auto& [id, value] : parameterValues (processor.apvts))
    {
        auto* parameter = dynamic_cast<juce::RangedAudioParameter*> (processor.apvts.getParameter (id));
        EXPECT_TRUE (std::isfinite (value)) << id;
        EXPECT_GE (value, parameter->getNormalisableRange().start) << id;
        EXPECT_LE (value, parameter->getNormalisableRange().end) << id;
    }

    // A save made after all the trials must still hold exactly one child for each parameter ID.
    const auto saved = juce::ValueTree::readFromData (saveState (processor).getData(), saveState (processor).getSize());
    std::set<juce::String> ids;
    for (const auto& child : saved)
        ids.insert (child["id"].toString());
    for (auto* parameter : processor.getParameters())
        EXPECT_EQ (ids.count (dynamic_cast<juce::RangedAudioParameter*> (parameter)->getParameterID()), 1u);
}

TEST (PersistedState, ForeignTreesChangeOnlyMatchingParametersAndNonFiniteValuesAreIgnored)
{
    OrganProcessor processor;
    setParameter (processor.apvts, "bar1", 0.5f);
    setParameter (processor.apvts, "bar2", 0.25f);
    setParameter (processor.apvts, "bar3", 0.75f);
    setParameter (processor.apvts, "bar5", 0.6f);
    setParameter (processor.apvts, "volume", -20.0f);
    const auto before = parameterValues (processor.apvts);

    constexpr auto nan = std::numeric_limits<double>::quiet_NaN();
    constexpr auto inf = std::numeric_limits<double>::infinity();

    juce::ValueTree foreign ("SomethingElse");
    auto add = [&foreign] (const juce::var& id, const juce::var& value)
    {
        foreign.appendChild (juce::ValueTree ("PARAM", { { "id", id }, { "value", value } }), nullptr);
    };
    // NaN and both infinities are skipped, so bar1 to bar3 keep 0.5, 0.25 and 0.75.
    add ("bar1", nan);
    add ("bar2", inf);
    add ("bar3", -inf);
    add ("bar4", 2.5);          // clamped to the range end
    add ("bar5", "nan");        // a string that reads as NaN
    add ("volume", -1000.0);    // clamped to -60 dB
    add ("nonsense", 0.1);      // matches nothing
    // An ID that is not a string matches no parameter.
    add (42, 0.1);

    // The root type here is not PARAMETERS, yet matching children still apply, as the clamped bar4
    // and volume show.
    processor.setStateInformation (test::encode (foreign).getData(), (int) test::encode (foreign).getSize());

    auto after = parameterValues (processor.apvts);
    for (const char* kept : { "bar1", "bar2", "bar3", "bar5" })
        EXPECT_FLOAT_EQ (after[kept], before.at (kept)) << kept;
    EXPECT_FLOAT_EQ (after["bar4"], 1.0f);
    EXPECT_FLOAT_EQ (after["volume"], -60.0f);
    // bar9 is not in the tree and keeps its value.
    EXPECT_FLOAT_EQ (after["bar9"], before.at ("bar9"));
}

// A parameter named twice in a damaged or crafted project: the organ plays the last child's value,
// as it always has, and saves one child for it, holding that value; saved again, nothing changes.
TEST (PersistedState, AParameterNamedTwiceKeepsItsLastValueAndIsSavedOnce)
{
    juce::ValueTree twice ("PARAMETERS");
    twice.appendChild (juce::ValueTree ("PARAM", { { "id", "bar3" }, { "vaIue", 0.2 } }), nullptr); // no value
    twice.appendChild (juce::ValueTree ("PARAM", { { "id", "bar3" }, { "value", 0.6 } }), nullptr);
    const auto block = test::encode (twice);

    OrganProcessor processor;
    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_FLOAT_EQ (parameterValues (processor.apvts)["bar3"], 0.6f);

    const auto saved = saveState (processor);
    const auto tree = juce::ValueTree::readFromData (saved.getData(), saved.getSize());
    // Counts the children whose ID is bar3 in the saved tree; the value of each is also checked.
    int children = 0;
    for (const auto& child : tree)
        if (child["id"] == juce::var ("bar3"))
        {
            ++children;
            EXPECT_NEAR ((double) child["value"], 0.6, 1.0e-6);
        }
    EXPECT_EQ (children, 1);

    OrganProcessor reloaded;
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_FLOAT_EQ (parameterValues (reloaded.apvts)["bar3"], 0.6f);
    // Saving the reloaded instance gives the same bytes, so a further load and save changes
    // nothing.
    EXPECT_TRUE (saveState (reloaded) == saved);
}

TEST (PersistedState, MissingParametersKeepTheirValuesAndAreSavedAgain)
{
    OrganProcessor processor;
    setParameter (processor.apvts, "drive", 0.9f);
    setParameter (processor.apvts, "volume", 2.0f);
    // Program 3 is loaded after drive and volume are set, so both the preset values and these two
    // must survive a partial restore.
    processor.setCurrentProgram (3);

    juce::ValueTree partial ("PARAMETERS");
    partial.appendChild (juce::ValueTree ("PARAM", { { "id", "bar1" }, { "value", 0.33 } }), nullptr);
    const auto block = test::encode (partial);

    // The expectation is every current value, with only bar1 replaced by the restored 0.33.
    auto expected = parameterValues (processor.apvts);
    expected["bar1"] = 0.33f;

    processor.setStateInformation (block.getData(), (int) block.getSize());
    EXPECT_EQ (parameterValues (processor.apvts), expected);
    // Restoring does not touch the program index, which stays 3.
    EXPECT_EQ (processor.getCurrentProgram(), 3);

    OrganProcessor reloaded;
    const auto saved = saveState (processor);
    // The saved tree again holds all 14 children, not only the one the partial restore named.
    EXPECT_EQ (juce::ValueTree::readFromData (saved.getData(), saved.getSize()).getNumChildren(), 14);
    reloaded.setStateInformation (saved.getData(), (int) saved.getSize());
    EXPECT_EQ (parameterValues (reloaded.apvts), expected);
}
