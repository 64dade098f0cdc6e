// The standalone program's MIDI input policy, driven as the program drives it, against a model of
// the device manager: what it opens at start, on plugging in, after the user's switches, across
// restarts and replugging; the settings value with odd identifiers and with garbage.
#include "plugin/standalone/MidiInputPolicy.h"

#include <gtest/gtest.h>

#include <juce_data_structures/juce_data_structures.h>

#include <cctype>
#include <map>
#include <set>

namespace
{
    using Ids = std::set<juce::String>;

    // The program's side, modelled on JUCE 7.0.5's AudioDeviceManager and the standalone holder:
    // the manager's saved setup reopens the inputs it had open that are present at start (and
    // keeps those absent); an open input that is unplugged stays "open" with a dead handle that
    // plays nothing until it is closed and opened again.
    struct Rig
    {
        juce::String saved;           // our settings value
        Ids managerSaved;             // the device manager's own saved inputs
        Ids present, open, dead, busy;
        Ids lastLooked;
        std::optional<MidiInputPolicy> policy;

        std::vector<MidiInputPolicy::Input> states (const Ids& ids) const
        {
            std::vector<MidiInputPolicy::Input> result;
            for (const auto& id : ids)
                result.push_back ({ id, open.count (id) > 0 });
            return result;
        }

        void start()
        {
            open.clear();
            dead.clear();
            for (const auto& id : managerSaved)
                if (present.count (id) > 0 && busy.count (id) == 0)
                    open.insert (id);
            policy.emplace (saved);
        }

        // One timer tick of the program.
        void round()
        {
            for (const auto& step : policy->look (states (present)))
            {
                if (step.action == MidiInputPolicy::Action::reopen)
                    setOpen (step.identifier, false);
                setOpen (step.identifier, true);
            }
            policy->settle (states (present));
            lastLooked = present;
            saved = policy->settingsText();
        }

        // The program ends: the companion records the last switches, then the holder saves the
        // manager's setup (open inputs, and saved ones that are absent).
        void quit()
        {
            policy->look (states (lastLooked));
            saved = policy->settingsText();
            policy.reset();

            Ids kept = open;
            for (const auto& id : managerSaved)
                if (present.count (id) == 0)
                    kept.insert (id);
            managerSaved = kept;
        }

        void setOpen (const juce::String& id, bool on)
        {
            if (! on)
            {
                open.erase (id);
                dead.erase (id);
            }
            else if (open.count (id) == 0 && present.count (id) > 0 && busy.count (id) == 0)
                open.insert (id);
        }

        void unplug (const juce::String& id)
        {
            present.erase (id);
            if (open.count (id) > 0)
                dead.insert (id);
        }

        Ids playing() const
        {
            Ids result;
            for (const auto& id : open)
                if (present.count (id) > 0 && dead.count (id) == 0)
                    result.insert (id);
            return result;
        }

        // A script of space-separated events: "+A" plug in, "-A" unplug, "off:A"/"on:A" the
        // user's switch in Options, "busy:A"/"free:A" the device cannot/can be opened, "mgr:A"
        // the manager's saved setup holds A, "start", "round", "quit".
        void run (const juce::String& script)
        {
            for (const auto& event : juce::StringArray::fromTokens (script, " ", ""))
            {
                const auto arg = event.fromFirstOccurrenceOf (":", false, false);
                if (event == "start")        start();
                else if (event == "round")   round();
                else if (event == "quit")    quit();
                else if (event[0] == '+')    present.insert (event.substring (1));
                else if (event[0] == '-')    unplug (event.substring (1));
                else if (event.startsWith ("off:")) setOpen (arg, false);
                else if (event.startsWith ("on:"))  setOpen (arg, true);
                else if (event.startsWith ("busy:")) busy.insert (arg);
                else if (event.startsWith ("free:")) busy.erase (arg);
                else if (event.startsWith ("mgr:"))  managerSaved.insert (arg);
                else FAIL() << "unknown event " << event;
            }
        }
    };

    juce::String join (const Ids& ids)
    {
        juce::StringArray list;
        for (const auto& id : ids)
            list.add (id);
        return list.joinIntoString (",");
    }

    struct Scenario
    {
        const char* name;
        const char* script;
        const char* playing;      // comma-separated, sorted
        const char* rememberedOn; // inputs remembered as on, comma-separated, sorted
    };

    const Scenario scenarios[] = {
        { "present at start are opened", "+A +B start round", "A,B", "A,B" },
        { "plugged in later is opened", "+A start round round +B round", "A,B", "A,B" },
        { "nothing present, nothing opened", "start round round", "", "" },
        { "switched off stays off after a restart", "+A +B start round off:A round quit start round round", "B", "B" },
        { "switched off just before quitting stays off", "+A start round off:A quit start round", "", "" },
        { "switched off and on again is on after a restart", "+A start round off:A round on:A round quit start round", "A", "A" },
        // The control for the restarts above: without the switch-off it is on again.
        { "on stays on after a restart", "+A start round quit start round", "A", "A" },
        { "unplugged and replugged while on plays again", "+A start round -A round round +A round", "A", "A" },
        { "unplugged and replugged while off stays off", "+A start round off:A round -A round +A round", "", "" },
        { "absent at start, plugged in later, on as before", "+A start round quit -A start round +A round", "A", "A" },
        { "absent at start, switched off before, stays off", "+A start round off:A round quit -A start round +A round", "", "" },
        { "unplugged while on, restarted, replugged", "+A start round -A round quit start round +A round", "A", "A" },
        { "an open that failed is not a switch-off", "busy:A +A start round round quit free:A start round", "A", "A" },
        { "the manager's own saved setup counts as on", "+A start round off:A round quit mgr:A start round", "A", "A" },
        { "a new input does not change an old one's choice", "+A start round off:A round +B round quit start round", "B", "B" },
    };

    void PrintTo (const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

    class Scenarios : public ::testing::TestWithParam<Scenario> {};
}

TEST_P (Scenarios, PlaysWhatTheUserWants)
{
    const auto& scenario = GetParam();
    Rig rig;
    rig.run (scenario.script);

    EXPECT_EQ (join (rig.playing()), juce::String (scenario.playing)) << scenario.script;

    Ids on;
    const MidiInputPolicy reread (rig.saved);
    for (const auto& id : { "A", "B" })
        if (reread.choiceFor (id).value_or (false))
            on.insert (id);
    EXPECT_EQ (join (on), juce::String (scenario.rememberedOn)) << rig.saved;
}

INSTANTIATE_TEST_SUITE_P (MidiInputPolicy, Scenarios, ::testing::ValuesIn (scenarios),
                          [] (const auto& param)
                          {
                              std::string name (param.param.name);
                              for (auto& c : name)
                                  if (! std::isalnum ((unsigned char) c))
                                      c = '_';
                              return name;
                          });

TEST (MidiInputPolicy, OpensNothingTheManagerAlreadyHasAndReopensOnlyAReturn)
{
    MidiInputPolicy policy ("ruv-midi-inputs/1 1:A");

    // At start the manager's saved setup has opened A: nothing to do, no needless reopen.
    EXPECT_TRUE (policy.look ({ { "A", true } }).empty());
    policy.settle ({ { "A", true } });

    policy.look ({});
    policy.settle ({});

    // Back with the manager still holding its handle from before: closed and opened again.
    const std::vector<MidiInputPolicy::Step> reopen { { "A", MidiInputPolicy::Action::reopen } };
    EXPECT_EQ (policy.look ({ { "A", true } }), reopen);
}

TEST (MidiInputPolicy, NeverOpensTheEmptyIdentifierAndOpensADuplicateOnce)
{
    MidiInputPolicy policy;
    const auto steps = policy.look ({ { "", false }, { "A", false }, { "A", false } });

    const std::vector<MidiInputPolicy::Step> expected { { "A", MidiInputPolicy::Action::open } };
    EXPECT_EQ (steps, expected);
    EXPECT_EQ (policy.rememberedCount(), 1u);
    EXPECT_FALSE (policy.choiceFor ("").has_value());
}

TEST (MidiInputPolicy, OddIdentifiersSurviveTheSettingsFile)
{
    const juce::StringArray identifiers {
        "24-0",
        "Midi Through Port-0",
        "\\\\?\\usb#vid_0582&pid_012f#6&2c8b&0&2#{6994ad04-93ef-11d0-a3cc-00a0c9223196}\\global",
        " leading space", "trailing space ", "two  spaces", "tab\there", "new\nline", "cr\r\nlf",
        "quotes \"'<>&;", "percent%20", "%41", "A", "1:A", "ruv-midi-inputs/1",
        juce::String (juce::CharPointer_UTF8 ("\xd0\xba\xd0\xbb\xd0\xb0\xd0\xb2\xd0\xb8\xd1\x88\xd0\xb8")),
        juce::String (juce::CharPointer_UTF8 ("\xe9\x8d\xb5\xe7\x9b\xa4 \xf0\x9f\x8e\xb9")),
    };

    // Every other one switched off by the user, so both choices travel.
    MidiInputPolicy policy;
    std::vector<MidiInputPolicy::Input> present;
    for (const auto& id : identifiers)
        present.push_back ({ id, false });
    policy.look (present);
    for (auto& input : present)
        input.open = true;
    policy.settle (present);
    for (size_t i = 0; i < present.size(); i += 2)
        present[i].open = false;
    policy.look (present);

    const auto text = policy.settingsText();
    for (auto c : text)
        ASSERT_TRUE ((c > 0x20 && c < 0x7f) || c == ' ') << "character " << (int) c << " in " << text;

    // Through a real settings file, as the standalone program keeps it.
    const juce::TemporaryFile file (".settings");
    {
        juce::PropertiesFile settings (file.getFile(), {});
        settings.setValue (MidiInputPolicy::settingsKey, text);
        ASSERT_TRUE (settings.save());
    }
    const juce::PropertiesFile reopened (file.getFile(), {});
    const MidiInputPolicy reread (reopened.getValue (MidiInputPolicy::settingsKey));

    ASSERT_EQ (reread.rememberedCount(), (size_t) identifiers.size());
    for (int i = 0; i < identifiers.size(); ++i)
        EXPECT_EQ (reread.choiceFor (identifiers[i]), std::optional<bool> (i % 2 != 0)) << identifiers[i];

    // "%41" and "A" are different inputs: one switched off must not switch the other.
    EXPECT_NE (reread.choiceFor ("%41"), reread.choiceFor ("A"));
}

namespace
{
    juce::String repeated (const std::string& s, size_t times)
    {
        std::string result;
        result.reserve (s.size() * times);
        for (size_t i = 0; i < times; ++i)
            result += s;
        return juce::String::fromUTF8 (result.data(), (int) result.size());
    }

    juce::String manyEntries (size_t count)
    {
        std::string text ("ruv-midi-inputs/1");
        for (size_t i = 0; i < count; ++i)
            text += " 0:in" + std::to_string (i);
        return text;
    }

    // Any characters at all, as a damaged or foreign file might hold.
    juce::String randomText (int seed)
    {
        juce::Random random (seed);
        juce::Array<juce::juce_wchar> chars;
        while (chars.size() < 4096)
        {
            const auto c = (juce::juce_wchar) (1 + random.nextInt (0x2ffff));
            if (c < 0xd800 || c > 0xdfff)
                chars.add (c);
        }
        chars.add (0);
        return juce::String (juce::CharPointer_UTF32 (chars.getRawDataPointer()));
    }
}

TEST (MidiInputPolicy, GarbageInTheSettingsCountsAsNothingSeen)
{
    const std::vector<std::pair<const char*, juce::String>> garbage {
        { "empty", "" },
        { "a space", " " },
        { "a word", "garbage" },
        { "another version", "ruv-midi-inputs/2 0:A" },
        { "the tag with a trailing space", "ruv-midi-inputs/1 " },
        { "two spaces", "ruv-midi-inputs/1  0:A" },
        { "a flag that is no flag", "ruv-midi-inputs/1 2:A" },
        { "no identifier", "ruv-midi-inputs/1 0:" },
        { "no colon", "ruv-midi-inputs/1 0A" },
        { "a lone percent", "ruv-midi-inputs/1 0:%" },
        { "half an escape", "ruv-midi-inputs/1 0:A%4" },
        { "not hex", "ruv-midi-inputs/1 0:%zz" },
        { "an escaped NUL", "ruv-midi-inputs/1 0:A%00" },
        { "not UTF-8", "ruv-midi-inputs/1 0:%FF%FE" },
        { "raw non-ASCII", juce::String (juce::CharPointer_UTF8 ("ruv-midi-inputs/1 0:\xc3\xa9")) },
        { "a raw newline", "ruv-midi-inputs/1 0:A\n0:B" },
        { "a duplicate", "ruv-midi-inputs/1 1:B 0:A 0:A" },
        { "one more than the limit", manyEntries (MidiInputPolicy::maxRemembered + 1) + " 0:A" },
        { "deeply nested XML", repeated ("<a>", 200000) + "ruv-midi-inputs/1 0:A" },
        { "ten megabytes", "ruv-midi-inputs/1" + repeated (" 0:A", 2500000) },
        { "random text", randomText (1) },
        { "random text after the tag", "ruv-midi-inputs/1 " + randomText (2) },
    };

    for (const auto& [name, text] : garbage)
    {
        MidiInputPolicy policy (text);
        EXPECT_EQ (policy.rememberedCount(), 0u) << name;

        // Nothing seen: A is new, so it is opened.
        const std::vector<MidiInputPolicy::Step> open { { "A", MidiInputPolicy::Action::open } };
        EXPECT_EQ (policy.look ({ { "A", false } }), open) << name;
        EXPECT_TRUE (MidiInputSettingsText::parse (policy.settingsText()).has_value()) << name;
    }

    // Controls: the same checks on values this class writes, where A was switched off, pass
    // the other way, so the cases above fail for their garbage and not for anything else.
    for (const auto& good : { juce::String ("ruv-midi-inputs/1 0:A"), manyEntries (MidiInputPolicy::maxRemembered - 1) + " 0:A" })
    {
        MidiInputPolicy policy (good);
        EXPECT_TRUE (policy.choiceFor ("A") == std::optional<bool> (false)) << good.substring (0, 40);
        EXPECT_TRUE (policy.look ({ { "A", false } }).empty()) << good.substring (0, 40);
    }
}

TEST (MidiInputPolicy, ForgetsTheOldestAbsentInputAtTheLimit)
{
    MidiInputPolicy policy;

    // The first input stays plugged in and is switched off; hundreds of others come and go.
    policy.look ({ { "first", false } });
    policy.settle ({ { "first", true } });
    policy.look ({ { "first", false } });
    policy.settle ({ { "first", false } });

    for (int i = 0; i < (int) MidiInputPolicy::maxRemembered * 2; ++i)
    {
        const std::vector<MidiInputPolicy::Input> present { { "first", false }, { "passing" + juce::String (i), false } };
        policy.look (present);
        policy.settle (present);
    }

    EXPECT_EQ (policy.rememberedCount(), MidiInputPolicy::maxRemembered);
    EXPECT_EQ (policy.choiceFor ("first"), std::optional<bool> (false));       // present: kept
    EXPECT_FALSE (policy.choiceFor ("passing0").has_value());                 // oldest absent: gone
    EXPECT_TRUE (policy.choiceFor ("passing" + juce::String (MidiInputPolicy::maxRemembered * 2 - 1)).has_value());
    EXPECT_EQ (MidiInputPolicy (policy.settingsText()).rememberedCount(), MidiInputPolicy::maxRemembered);
}
