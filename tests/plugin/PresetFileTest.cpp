// The user's preset files and the folder they share: what a file holds and what is read from a
// bad one, the names files get, program numbers, writes that cannot leave half a preset. Built
// for every platform: the file system's rules differ between them.
#include "PresetFolder.h"
#include "plugin/UserFiles.h"
#include "plugin/presets/PresetLibrary.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

namespace
{
    using Preset = PresetFile::Preset;

    PresetLibrary::Values valuesFrom (float start)
    {
        PresetLibrary::Values values {};
        for (size_t row = 0; row < Params::count; ++row)
            values[row] = Params::table[row].minimum + (Params::table[row].maximum - Params::table[row].minimum) * std::fmod (start + 0.07f * (float) row, 1.0f);
        return values;
    }

    std::vector<std::pair<juce::String, std::optional<int>>> listed (const PresetLibrary& library)
    {
        std::vector<std::pair<juce::String, std::optional<int>>> result;
        for (const auto& entry : library.getEntries())
            result.emplace_back (entry.preset.name, entry.preset.program);
        return result;
    }

    juce::String presetText (const juce::String& name, const juce::String& program, const juce::String& values)
    {
        return "{ \"format\": \"RUV AZOZU preset\", \"version\": 1, \"name\": " + name + ", \"program\": " + program
             + ", \"values\": " + values + " }";
    }
}

TEST (PresetFile, ReadsBackWhatItWrites)
{
    Preset preset;
    preset.name = "Slow Ballad";
    preset.program = 7;
    for (size_t row = 0; row < Params::count; ++row)
        preset.values[row] = valuesFrom (0.3f)[row];

    const auto text = PresetFile::toText (preset);
    EXPECT_TRUE (text.contains ("\"bar1\"") && text.contains ("\"volume\"") && text.contains ("Slow Ballad")) << text;
    const auto read = PresetFile::fromText (text);
    ASSERT_TRUE (read.has_value());
    EXPECT_EQ (read->name, "Slow Ballad");
    EXPECT_EQ (read->program, 7);
    for (size_t row = 0; row < Params::count; ++row)
        EXPECT_EQ (read->values[row], preset.values[row]) << Params::table[row].id;
}

// Bad files cost nothing: each is refused whole, or read value by value with the bad ones left out.
TEST (PresetFile, TakesWhatIsSoundFromABadFileValueByValue)
{
    struct Case
    {
        const char* what;
        juce::String text;
        bool isPreset;
        std::optional<int> program = std::nullopt;
        float bar1 = std::numeric_limits<float>::quiet_NaN(); // NaN: bar1 absent
        float volume = std::numeric_limits<float>::quiet_NaN();
    };
    const auto absent = std::numeric_limits<float>::quiet_NaN();
    const juce::String good = presetText ("\"A\"", "9", "{ \"bar1\": 0.5, \"volume\": -3 }");

    const Case cases[] = {
        { "sound", good, true, 9, 0.5f, -3.0f },
        { "garbage", "\x01\x02 not json at all", false },
        { "truncated", good.dropLastCharacters (12), false },
        { "empty", "", false },
        { "an array", "[1, 2, 3]", false },
        { "another format", good.replace ("RUV AZOZU preset", "some synth"), false },
        { "a later version", good.replace ("\"version\": 1", "\"version\": 2"), false },
        { "the version as text", good.replace ("\"version\": 1", "\"version\": \"1\""), false },
        { "values not an object", presetText ("\"A\"", "9", "[0.5]"), false },
        { "huge", presetText ("\"" + juce::String::repeatedString ("x", 70000) + "\"", "9", "{}"), false },
        { "values out of range", presetText ("\"A\"", "9", "{ \"bar1\": 7, \"volume\": -1e9 }"), true, 9, 1.0f, -60.0f },
        { "wrong types", presetText ("\"A\"", "9", "{ \"bar1\": \"0.5\", \"volume\": [1] }"), true, 9, absent, absent },
        { "unknown IDs", presetText ("\"A\"", "9", "{ \"bar10\": 0.5, \"BAR1\": 0.2, \"volume\": -6 }"), true, 9, absent, -6.0f },
        { "a duplicate ID", presetText ("\"A\"", "9", "{ \"bar1\": 0.2, \"bar1\": 0.6 }"), true, 9, 0.6f, absent },
        { "a factory program number", presetText ("\"A\"", "3", "{ \"bar1\": 0.5 }"), true, std::nullopt, 0.5f, absent },
        { "number 129", presetText ("\"A\"", "129", "{}"), true, std::nullopt, absent, absent },
        { "number 5.5", presetText ("\"A\"", "5.5", "{}"), true, std::nullopt, absent, absent },
        { "number as text", presetText ("\"A\"", "\"6\"", "{}"), true, std::nullopt, absent, absent },
        { "no name", presetText ("7", "128", "{}"), true, 128, absent, absent },
        // Each opening bracket is a level of the parser's recursion: 60,000 of them fit the size
        // limit and would overflow the stack.
        { "nested 60,000 deep", "{ \"deep\": " + juce::String::repeatedString ("[", 60000), false },
        { "nested 65 deep", presetText ("\"A\"", "9", "{ \"bar1\": 0.5, \"x\": " + juce::String::repeatedString ("[", 63) + juce::String::repeatedString ("]", 63) + " }"), false },
        { "nested 64 deep", presetText ("\"A\"", "9", "{ \"bar1\": 0.5, \"x\": " + juce::String::repeatedString ("[", 62) + juce::String::repeatedString ("]", 62) + " }"), true, 9, 0.5f, absent },
        { "brackets in a name", presetText ("\"" + juce::String::repeatedString ("[{", 500) + "\\\"\"", "9", "{ \"bar1\": 0.5 }"), true, 9, 0.5f, absent },
    };

    for (const auto& c : cases)
    {
        SCOPED_TRACE (c.what);
        const auto preset = PresetFile::fromText (c.text);
        ASSERT_EQ (preset.has_value(), c.isPreset);
        if (! preset)
            continue;
        EXPECT_EQ (preset->program, c.program);
        const auto check = [] (const std::optional<float>& value, float expected)
        {
            if (std::isnan (expected))
                EXPECT_FALSE (value.has_value());
            else
                EXPECT_EQ (value, std::optional<float> (expected));
        };
        check (preset->values[Params::bar1], c.bar1);
        check (preset->values[Params::volume], c.volume);
    }
}

TEST (PresetFile, FileNamesEveryFileSystemTakes)
{
    const std::pair<const char*, const char*> cases[] = {
        { "Slow Ballad", "Slow Ballad" },
        { "a/b\\c:d*e?f\"g<h>i|j", "a_b_c_d_e_f_g_h_i_j" },
        { "tab\there", "tab_here" },
        { "CON", "_CON" },
        { "lpt1.txt", "_lpt1.txt" },
        { "Console", "Console" },
        { "ends with dots...", "ends with dots" },
        { "  spaced  ", "spaced" },
        { "", "Preset" },
        { "...", "Preset" },
        { "Gospel \xc3\xa9t\xc3\xa9", "Gospel \xc3\xa9t\xc3\xa9" },
    };
    for (const auto& [name, expected] : cases)
        EXPECT_EQ (PresetFile::safeFileName (juce::String::fromUTF8 (name)), juce::String::fromUTF8 (expected)) << name;

    EXPECT_EQ (PresetFile::safeFileName (juce::String::repeatedString ("long ", 40)).length(), 64);
    EXPECT_EQ (PresetFile::safeFileName (juce::String::repeatedString ("x", 63) + " y").length(), 63); // the space cut off last
}

TEST (PresetLibrary, NumbersStayWithTheirPresetsWhateverIsAddedOrDeleted)
{
    PresetFolder folder;
    PresetLibrary library (folder.folder);
    EXPECT_TRUE (library.getEntries().empty());

    const auto a = library.saveAsNew ("Alpha", valuesFrom (0.1f));
    const auto b = library.saveAsNew ("Bravo", valuesFrom (0.2f));
    const auto c = library.saveAsNew ("Charlie", valuesFrom (0.3f));
    ASSERT_TRUE (a && b && c);
    using List = std::vector<std::pair<juce::String, std::optional<int>>>;
    EXPECT_EQ (listed (library), (List { { "Alpha", 5 }, { "Bravo", 6 }, { "Charlie", 7 } }));

    // Deleting one renumbers nobody; the next new preset takes the lowest free number.
    EXPECT_TRUE (library.remove (*b));
    EXPECT_EQ (listed (library), (List { { "Alpha", 5 }, { "Charlie", 7 } }));
    ASSERT_TRUE (library.saveAsNew ("Delta", valuesFrom (0.4f)));
    EXPECT_EQ (listed (library), (List { { "Alpha", 5 }, { "Charlie", 7 }, { "Delta", 6 } }));

    // A number is changed only to a free one.
    EXPECT_FALSE (library.setProgram (*a, 7));
    EXPECT_TRUE (library.setProgram (*a, 100));
    EXPECT_FALSE (library.setProgram (*a, 4));
    EXPECT_EQ (listed (library), (List { { "Alpha", 100 }, { "Charlie", 7 }, { "Delta", 6 } }));
    EXPECT_EQ (library.lowestFreeProgram(), 5);

    // Renamed, a preset keeps its number and values under a new file; the old file is gone.
    const auto valuesOfC = library.find (*c)->preset.values;
    const auto renamed = library.rename (*c, "Zulu");
    ASSERT_TRUE (renamed);
    EXPECT_FALSE (c->exists());
    EXPECT_EQ (renamed->getFileName(), "Zulu.ruvpreset");
    EXPECT_EQ (library.find (*renamed)->preset.program, 7);
    EXPECT_EQ (library.find (*renamed)->preset.values, valuesOfC);

    // Names that differ only in letter case, or are the same, get files of their own.
    const auto upper = library.saveAsNew ("ZULU", valuesFrom (0.5f));
    const auto same = library.saveAsNew ("Zulu", valuesFrom (0.6f));
    ASSERT_TRUE (upper && same);
    EXPECT_EQ (upper->getFileName(), "ZULU (2).ruvpreset");
    EXPECT_EQ (same->getFileName(), "Zulu (3).ruvpreset");
    EXPECT_EQ (library.getEntries().size(), 5u);

    // A rename to its own name in other letters is still one file.
    const auto recased = library.rename (*renamed, "zulu");
    ASSERT_TRUE (recased);
    EXPECT_EQ (library.getEntries().size(), 5u);
    EXPECT_EQ (library.find (*recased)->preset.program, 7);
}

TEST (PresetLibrary, FilesCopiedInByHandAppearAndClashingNumbersGoToTheFirstByName)
{
    PresetFolder folder;
    PresetLibrary library (folder.folder);

    folder.file ("b.ruvpreset").replaceWithText (presetText ("\"Bass Pedal\"", "12", "{ \"bar1\": 0.25 }"));
    folder.file ("a.ruvpreset").replaceWithText (presetText ("\"Swell\"", "12", "{ \"bar2\": 0.5 }"));
    folder.file ("c.ruvpreset").replaceWithText (presetText ("\"\"", "13", "{ \"bar3\": 0.5 }"));
    // Not presets, or not for the list: none of them is listed or touched.
    folder.file ("garbage.ruvpreset").replaceWithText ("{ broken");
    folder.file ("huge.ruvpreset").replaceWithText (presetText ("\"Huge\"", "20", "{}") + juce::String::repeatedString (" ", 70000));
    folder.file ("notes.txt").replaceWithText (presetText ("\"Text\"", "21", "{}"));
    folder.file (".Half.ruvpreset.writing").replaceWithText (presetText ("\"Half\"", "22", "{}"));
    EXPECT_TRUE (library.getEntries().empty()) << "read before the next rescan";

    library.rescan();
    using List = std::vector<std::pair<juce::String, std::optional<int>>>;
    EXPECT_EQ (listed (library), (List { { "Bass Pedal", 12 }, { "c", 13 }, { "Swell", std::nullopt } }));

    // Giving the other one a number of its own leaves the first where it was.
    ASSERT_TRUE (library.setProgram (folder.file ("a.ruvpreset"), 14));
    EXPECT_EQ (listed (library), (List { { "Bass Pedal", 12 }, { "c", 13 }, { "Swell", 14 } }));
    EXPECT_EQ (folder.file ("garbage.ruvpreset").loadFileAsString(), "{ broken");
    EXPECT_TRUE (folder.file (".Half.ruvpreset.writing").existsAsFile());
}

// A write that cannot finish leaves the old preset as it was and no half-written file in the list.
TEST (PresetLibrary, AFailedWriteKeepsTheOldPreset)
{
    PresetFolder folder;
    PresetLibrary library (folder.folder);
    const auto file = library.saveAsNew ("Keep", valuesFrom (0.1f));
    ASSERT_TRUE (file);
    const auto before = file->loadFileAsString();

    // The temporary file's place is taken by a folder: the new text cannot be written.
    ASSERT_TRUE (folder.file (".Keep.ruvpreset.writing").createDirectory());
    EXPECT_FALSE (library.save (*file, valuesFrom (0.9f)));
    EXPECT_EQ (file->loadFileAsString(), before);
    EXPECT_EQ (library.getEntries().size(), 1u);

    // Control: with the place free again, the same save goes through.
    ASSERT_TRUE (folder.file (".Keep.ruvpreset.writing").deleteRecursively());
    EXPECT_TRUE (library.save (*file, valuesFrom (0.9f)));
    EXPECT_NE (file->loadFileAsString(), before);
}

// A link under the temporary file's name would have the save write through it, over whatever
// file it leads to (another program's, the user's own).
TEST (PresetLibrary, ASaveNeverWritesThroughALinkLeftInTheFolder)
{
    PresetFolder folder;
    PresetLibrary library (folder.folder);
    const auto file = library.saveAsNew ("Keep", valuesFrom (0.1f));
    ASSERT_TRUE (file);
    const auto elsewhere = folder.file ("elsewhere.txt");
    elsewhere.replaceWithText ("someone else's");
    if (! folder.addLink (".Keep.ruvpreset.writing", elsewhere.getFullPathName()))
        GTEST_SKIP() << "this platform makes no links here";

    ASSERT_TRUE (library.save (*file, valuesFrom (0.9f)));
    EXPECT_EQ (elsewhere.loadFileAsString(), "someone else's");
    EXPECT_FALSE (file->isSymbolicLink());
    EXPECT_NEAR (*PresetFile::fromText (file->loadFileAsString())->values[0], valuesFrom (0.9f)[0], 1e-6f);
}

TEST (PresetLibrary, AThousandPresetsAreReadWithTheirNumbers)
{
    PresetFolder folder;
    for (int i = 0; i < 1000; ++i)
        folder.file ("p" + juce::String (i).paddedLeft ('0', 4) + ".ruvpreset")
            .replaceWithText (presetText ("\"P" + juce::String (i).paddedLeft ('0', 4) + "\"", juce::String (5 + i % 124), "{ \"bar1\": 0.5 }"));

    PresetLibrary library (folder.folder);
    ASSERT_EQ (library.getEntries().size(), 1000u);
    int numbered = 0;
    for (const auto& entry : library.getEntries())
        numbered += entry.preset.program.has_value() ? 1 : 0;
    EXPECT_EQ (numbered, 124); // one preset for each of 5..128, the first by name
    EXPECT_EQ (library.findProgram (5)->preset.name, "P0000");
    EXPECT_FALSE (library.lowestFreeProgram().has_value());
}

// A file from the user's folders is read only up to a bound, counted in the bytes read.
TEST (UserFiles, ReadsRegularFilesUpToTheBound)
{
    PresetFolder folder;
    constexpr size_t bound = 100;
    struct Case { const char* name; size_t bytes; bool read; };
    for (const auto& [name, bytes, read] : { Case { "empty", 0, true }, Case { "small", 2, true },
                                             Case { "full", bound, true }, Case { "over", bound + 1, false } })
    {
        folder.file (name).replaceWithText (juce::String::repeatedString ("x", (int) bytes));
        const auto got = UserFiles::read (folder.file (name), bound);
        ASSERT_EQ (got.has_value(), read) << name;
        if (read)
            EXPECT_EQ (got->getSize(), bytes) << name;
    }
    EXPECT_FALSE (UserFiles::read (folder.file ("missing"), bound));
}

// Whatever else stands under a file's name is not read, and looking at it never waits: a named
// pipe (opening one to read waits for a writer), a link to an endless device, a folder, a link
// that leads nowhere. A link to a regular file is that file.
TEST (UserFiles, ReadsNothingButRegularFilesAndNeverWaits)
{
    PresetFolder folder;
    folder.file ("real").replaceWithText ("{}");
    folder.file ("folder").createDirectory();
    if (! folder.addPipe ("pipe") || ! folder.addLink ("endless", "/dev/zero")
        || ! folder.addLink ("dangling", folder.file ("nowhere").getFullPathName())
        || ! folder.addLink ("linked", folder.file ("real").getFullPathName()))
        GTEST_SKIP() << "this file system makes no named pipes or links";

    for (const auto* name : { "pipe", "endless", "folder", "dangling" })
    {
        EXPECT_FALSE (UserFiles::isRegularFile (folder.file (name))) << name;
        EXPECT_FALSE (UserFiles::read (folder.file (name), 1 << 20)) << name;
    }
    EXPECT_TRUE (UserFiles::isRegularFile (folder.file ("linked")));
    ASSERT_TRUE (UserFiles::read (folder.file ("linked"), 100));
    EXPECT_EQ (UserFiles::read (folder.file ("linked"), 100)->toString(), "{}");
}

// The folder itself may be a link, something that is no folder, or gone for a while (a drive
// unplugged, a sync client's rename): the library lists what is there, writes nothing where it
// cannot, and every preset is back with its number once the folder is.
TEST (PresetLibrary, AFolderThatIsALinkNoFolderOrGoneLosesNothing)
{
    PresetFolder folder;
    const auto real = folder.file ("real");
    ASSERT_TRUE (PresetLibrary (real).saveAsNew ("Kept", valuesFrom (0.2f)));
    const auto kept = real.getChildFile ("Kept.ruvpreset");
    const auto keptText = kept.loadFileAsString();

    if (folder.addLink ("linked", real.getFullPathName()))
    {
        PresetLibrary linked (folder.file ("linked"));
        using List = std::vector<std::pair<juce::String, std::optional<int>>>;
        EXPECT_EQ (listed (linked), (List { { "Kept", 5 } }));
        ASSERT_TRUE (linked.saveAsNew ("Through The Link", valuesFrom (0.4f)));
        EXPECT_TRUE (real.getChildFile ("Through The Link.ruvpreset").existsAsFile());
    }

    // No folder at all under the name: a file, and where the platform has them, a named pipe.
    folder.file ("a file").replaceWithText ("not a folder");
    std::vector<juce::File> notFolders { folder.file ("a file") };
    if (folder.addPipe ("a pipe"))
        notFolders.push_back (folder.file ("a pipe"));
    for (const auto& notFolder : notFolders)
    {
        PresetLibrary library (notFolder);
        EXPECT_TRUE (library.getEntries().empty()) << notFolder.getFileName();
        EXPECT_FALSE (library.saveAsNew ("Nowhere", valuesFrom (0.3f))) << notFolder.getFileName();
    }
    EXPECT_EQ (folder.file ("a file").loadFileAsString(), "not a folder");

    // Gone, then back: nothing listed meanwhile, nothing lost.
    PresetLibrary library (real);
    const auto count = library.getEntries().size();
    ASSERT_GE (count, 1u);
    const auto away = folder.file ("away");
    ASSERT_TRUE (real.moveFileTo (away));
    library.rescan();
    EXPECT_TRUE (library.getEntries().empty());
    EXPECT_EQ (library.findProgram (5), nullptr);
    ASSERT_TRUE (away.moveFileTo (real));
    library.rescan();
    ASSERT_EQ (library.getEntries().size(), count);
    ASSERT_NE (library.findProgram (5), nullptr);
    EXPECT_EQ (library.findProgram (5)->preset.name, "Kept");
    EXPECT_EQ (kept.loadFileAsString(), keptText);
}
