// A state the host restores comes back as it was saved, whatever the session did before: programs
// chosen in the host's list or the editor, parameters moved, blocks processed or not. Checked
// through the built VST3 and LV2 bundles in JUCE's hosts, as a DAW or a validator drives them.
#include "HostedFormat.h"
#include "engine/ParameterTable.h"
#include "PinnedStates.h"
#include "PresetFolder.h"

#include <gtest/gtest.h>

#include "NoDisplaySkip.h"

#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <algorithm>
#include <array>
#include <optional>

namespace
{
    constexpr size_t numOrganParameters = Params::count;
    const char* idOf (size_t index) { return Params::table[index].id; }

    using Format = test::HostedFormat;
    const Format& vst3 = Format::vst3();
    const Format& lv2 = Format::lv2();

    using Values = std::array<float, numOrganParameters>;

    // One hosted instance and what its host shows of our fourteen parameters.
    struct Hosted
    {
        explicit Hosted (const Format& f) : format (f)
        {
            juce::String error;
            plugin = format.load (host, 48000.0, 512, error);
            if (plugin == nullptr)
            {
                ADD_FAILURE() << error;
                return;
            }

            juce::StringArray ids;
            for (size_t i = 0; i < numOrganParameters; ++i)
                ids.add (idOf (i));
            const auto found = format.parameters (*plugin, ids);
            std::copy (found.begin(), found.end(), parameters.begin());

            for (size_t i = 0; i < numOrganParameters; ++i)
                if (parameters[i] == nullptr)
                    ADD_FAILURE() << idOf (i) << " not found";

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
            EXPECT_NEAR (actual[i], expected[i], 2.0e-3f) << idOf (i) << " " << what;
    }

    class HostRestore : public ::testing::TestWithParam<std::tuple<Format, Session>> {};

    // Browsing programs in the host's list and then recalling a saved state, with the blocks a
    // running DAW processes, or with none between the programs and the restore. After the restore
    // the plug-in holds what the state holds (its state, opened in a new instance, shows the same
    // values as the saved one), the host shows those values, and the restore left the program.
    const Session sessions[] = {
        { "BrowseProgramsAndGoBack",        "BM B1B2B3B1B2B0B SB XB RB" },
        { "BrowseWithoutBlocksThenSave",     "BM 12312 0 S XB RB" },
        { "OwnValuesAfterBrowsing",          "B 12312B M B S 2B XB RB" },
        { "RestoreTwice",                    "BM B1B3B SB XB RB 2B XB RB" },
        { "RestoreRightAfterBrowsing",       "BM B S 12 RB" },
        { "BrowseAgainAfterTheRestore",      "BM B S 31 R 2 RB" },
    };

    std::string testName (const ::testing::TestParamInfo<HostRestore::ParamType>& info)
    {
        return std::string (std::get<1> (info.param).name) + "_" + std::get<0> (info.param).name;
    }
}

INSTANTIATE_TEST_SUITE_P (Sessions, HostRestore,
                          ::testing::Combine (::testing::Values (vst3, lv2), ::testing::ValuesIn (sessions)),
                          testName);

// What a state holds, as a new instance opened from it shows it after a block.
Values valuesIn (const Format& format, const juce::MemoryBlock& state)
{
    Hosted fresh (format);
    if (! fresh.isValid())
        return {};
    fresh.restore (state);
    fresh.processBlock();
    return fresh.values();
}

TEST_P (HostRestore, RecalledStateComesBackAsSaved)
{
    const auto& [format, session] = GetParam();
    Hosted hosted (format);
    ASSERT_TRUE (hosted.isValid());

    const auto outcome = play (hosted, session.steps);
    const auto saved = valuesIn (format, outcome.saved);
    expectSame (valuesIn (format, hosted.state()), saved, "in the plug-in after the restore");
    expectSame (outcome.atEnd, saved, "as the host shows it after the restore");
    EXPECT_EQ (outcome.programAtEnd, outcome.programBeforeRestore);
}

// JUCE's VST3 host shows a parameter's value as it last set it or re-read it from the controller,
// and re-reads only when the plug-in asks it to from the host's own thread (or after a restore).
// A program chosen from its program list before an editor was opened is loaded on the host's
// thread, which on Linux is not the plug-in's message thread: the client reports the preset's
// values to its controller through the next block, not to the host, so the host goes on showing
// the values from before the program, while the plug-in plays and saves the program's. A restore
// makes the host re-read: what it then shows is what was saved.
TEST (HostRestoreVst3, TheHostKeepsShowingTheValuesFromBeforeAProgramItChoseUntilARestore)
{
    Hosted hosted (vst3);
    ASSERT_TRUE (hosted.isValid());

    const auto outcome = play (hosted, "BM B 3B S");
    const auto saved = valuesIn (vst3, outcome.saved);
    EXPECT_NEAR (saved[0], 0.0f, 1.0e-3f) << "16' as \"Flute Stop\" sets it, in the plug-in";
    EXPECT_NEAR (outcome.atSave[0], ownValues[0], 1.0e-3f) << "16' as the host shows it";

    hosted.restore (outcome.saved);
    expectSame (hosted.values(), saved, "as the host shows it after the restore");
}

namespace
{
    // A hosted editor on the virtual display, clicked as a user clicks it: real pointer and
    // button events through the X server (XTEST), under Xvfb.
    class ClickedEditor
    {
    public:
        ClickedEditor (Display* d, juce::AudioPluginInstance& plugin) : display (d), editor (plugin.createEditorIfNeeded())
        {
            if (editor == nullptr)
                return;
            editor->setTopLeftPosition (0, 0);
            editor->addToDesktop (0);
            editor->setVisible (true);
            window = (Window) (juce::pointer_sized_int) editor->getPeer()->getNativeHandle();

            // The window must be up and on top before it can be clicked (other tests open
            // windows at the same place on a shared display).
            pump (300);
            XRaiseWindow (display, window);
            XSync (display, False);
            pump (200);
        }

        bool isOpen() const { return editor != nullptr; }

        static void pump (int ms) { juce::MessageManager::getInstance()->runDispatchLoopUntil (ms); }

        // Button 1 is the left button, 3 the right.
        void click (int x, int y, unsigned int button = 1)
        {
            XTestFakeMotionEvent (display, -1, x, y, CurrentTime);
            XTestFakeButtonEvent (display, button, True, CurrentTime);
            XTestFakeButtonEvent (display, button, False, CurrentTime);
            XFlush (display);
        }

        // Clicks at a point of the editor and waits for the menu it opens: a new override-redirect
        // window on top of the stack. Its position and size, or nothing when none opened.
        std::optional<XWindowAttributes> openMenu (int x, int y, unsigned int button)
        {
            click (x, y, button);
            std::optional<XWindowAttributes> menu;
            for (int wait = 0; wait < 100 && ! menu; ++wait)
            {
                pump (50);
                menu = topMenu();
            }
            pump (400); // the menu takes a click only some time after it opened
            return menu;
        }

        // Keys typed as the user types them, to the window with the input focus.
        void type (std::initializer_list<KeySym> keys)
        {
            for (const auto key : keys)
            {
                const auto code = XKeysymToKeycode (display, key);
                XTestFakeKeyEvent (display, code, True, CurrentTime);
                XTestFakeKeyEvent (display, code, False, CurrentTime);
                XFlush (display);
                pump (100);
            }
        }

    private:
        std::optional<XWindowAttributes> topMenu() const
        {
            Window root = 0, parent = 0;
            Window* children = nullptr;
            unsigned int count = 0;
            std::optional<XWindowAttributes> found;
            if (XQueryTree (display, DefaultRootWindow (display), &root, &parent, &children, &count) != 0)
            {
                for (unsigned int i = count; i-- > 0;)
                {
                    XWindowAttributes attributes {};
                    if (children[i] != window && XGetWindowAttributes (display, children[i], &attributes) != 0
                        && attributes.map_state == IsViewable && attributes.override_redirect)
                    {
                        found = attributes;
                        break;
                    }
                }
                XFree (children);
            }
            return found;
        }

        Display* display;
        std::unique_ptr<juce::AudioProcessorEditor> editor;
        Window window = 0;
    };

    // The display with XTEST, or why the test cannot run.
    juce::String clickableDisplay (const test::XDisplay& x)
    {
        if (! x.isOpen())
            return test::noDisplay;
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        if (! XTestQueryExtension (x.get(), &eventBase, &errorBase, &major, &minor))
            return "the X server has no XTEST extension";
        return {};
    }
}

// The editor's preset box, clicked as a user clicks it, calls the processor's own
// setCurrentProgram. The host's program follows the box, and a state saved and restored
// afterwards comes back as the host saw it. (An LV2 host has no program parameter to follow: its
// program change already reaches the processor's own setCurrentProgram, through the preset's
// state, in the sessions above.)
TEST (HostRestoreEditor, ProgramChosenInTheEditorIsTheHostsProgramAndARestoreKeepsIt)
{
    const test::XDisplay x;
    if (const auto why = clickableDisplay (x); why.isNotEmpty())
        GTEST_SKIP() << why;

    Hosted hosted (vst3);
    ASSERT_TRUE (hosted.isValid());
    play (hosted, "BM B");

    ClickedEditor editor (x.get(), *hosted.plugin);
    ASSERT_TRUE (editor.isOpen());

    // The preset box is at (546, 32, 152, 28) in the 720 x 400 window; its menu lists the four
    // programs one under another.
    const auto menu = editor.openMenu (546 + 76, 32 + 14, 1);
    ASSERT_TRUE (menu.has_value()) << "the preset menu did not open";

    // "Flute Stop", the fourth entry.
    editor.click (menu->x + menu->width / 2, menu->y + menu->height * 7 / 8);
    for (int wait = 0; wait < 100 && hosted.programName() != "Flute Stop"; ++wait)
        ClickedEditor::pump (50);

    EXPECT_EQ (hosted.programName(), juce::String ("Flute Stop"));
    EXPECT_NEAR (hosted.parameters[0]->getValue(), 0.0f, 1.0e-3f) << "the program's 16' did not reach the host";

    const auto outcome = play (hosted, "B S XB RB");
    expectSame (outcome.atEnd, outcome.atSave, "after the restore");
    EXPECT_EQ (outcome.programAtEnd, juce::String ("Flute Stop"));
}

// MIDI learn as a user does it in the hosted VST3 editor: a right-click on the 16' knob, "Learn
// MIDI controller", then a controller from the host: the drawbar follows it, and so does the host.
// (The LV2 format plays a learnt mapping in PinnedStateTest, through its saved state.)
TEST (HostRestoreEditor, AKnobLearnsAControllerFromItsMenu)
{
    const test::XDisplay x;
    if (const auto why = clickableDisplay (x); why.isNotEmpty())
        GTEST_SKIP() << why;

    for (const auto* format : { &vst3 })
    {
        SCOPED_TRACE (format->name);
        Hosted hosted (*format);
        ASSERT_TRUE (hosted.isValid());
        ClickedEditor editor (x.get(), *hosted.plugin);
        ASSERT_TRUE (editor.isOpen());

        // The 16' knob fills (18, 96, 86, 74) under its caption; its menu's first item is "Learn".
        const auto menu = editor.openMenu (18 + 43, 96 + 29, 3);
        ASSERT_TRUE (menu.has_value()) << "the knob's menu did not open";
        editor.click (menu->x + menu->width / 2, menu->y + menu->height / 9);
        ClickedEditor::pump (200);

        const auto sendController = [&hosted] (int value)
        {
            juce::AudioBuffer<float> buffer (2, 512);
            juce::MidiBuffer midi;
            midi.addEvent (juce::MidiMessage::controllerEvent (1, 12, value), 0);
            hosted.plugin->processBlock (buffer, midi);
            for (int block = 0; block < 4; ++block) // the host hears of it from the plug-in's message thread
            {
                ClickedEditor::pump (40);
                hosted.processBlock();
            }
        };

        sendController (0);
        EXPECT_NEAR (hosted.parameters[0]->getValue(), 0.0f, 1.0e-3f) << "the controller was not learnt";
        sendController (127);
        EXPECT_NEAR (hosted.parameters[0]->getValue(), 1.0f, 1.0e-3f);

        // Control: another controller moves nothing.
        juce::AudioBuffer<float> buffer (2, 512);
        juce::MidiBuffer midi;
        midi.addEvent (juce::MidiMessage::controllerEvent (1, 13, 0), 0);
        hosted.plugin->processBlock (buffer, midi);
        hosted.processBlock();
        EXPECT_NEAR (hosted.parameters[0]->getValue(), 1.0f, 1.0e-3f);
    }
}

// A registration saved as a preset in the hosted VST3's editor (its box's menu, "Save as new
// preset...", a name typed, Enter) is recalled by Program Change in the hosted LV2 with the same
// fourteen values, as its host shows them and as its project saves them.
TEST (HostRestoreEditor, APresetSavedInTheVst3EditorIsRecalledInTheLv2)
{
    const test::XDisplay x;
    if (const auto why = clickableDisplay (x); why.isNotEmpty())
        GTEST_SKIP() << why;
    const PresetFolder presets;

    Hosted saving (vst3);
    ASSERT_TRUE (saving.isValid());
    constexpr float registration[] = { 0.8f, 0.1f, 0.7f, 0.0f, 0.25f, 0.0f, 0.5f, 0.0f, 0.3f, 0.6f, 0.15f, 0.9f, 0.35f };
    for (size_t i = 0; i < std::size (registration); ++i)
        saving.parameters[i]->setValueNotifyingHost (registration[i]);
    saving.processBlock();
    const auto savedValues = pinned::valuesIn (pinned::ownState (saving.state()));

    {
        ClickedEditor editor (x.get(), *saving.plugin);
        ASSERT_TRUE (editor.isOpen());
        // The preset box is at (546, 32, 152, 28): a right click opens its menu, whose first item is
        // "Save as new preset...".
        const auto menu = editor.openMenu (546 + 76, 32 + 14, 3);
        ASSERT_TRUE (menu.has_value()) << "the preset box's menu did not open";
        editor.click (menu->x + menu->width / 2, menu->y + 14);
        ClickedEditor::pump (1000); // generous: a loaded machine opens the field late
        // The naming field opens over the header, its text box at (374, 40, 176, 28): a click
        // there, a name typed, Enter.
        editor.click (374 + 88, 40 + 14);
        ClickedEditor::pump (1000);
        editor.type ({ XK_b, XK_a, XK_l, XK_l, XK_a, XK_d, XK_Return });
        for (int wait = 0; wait < 40 && ! presets.file ("ballad.ruvpreset").existsAsFile(); ++wait)
            ClickedEditor::pump (50);
    }
    ASSERT_TRUE (presets.file ("ballad.ruvpreset").existsAsFile()) << "nothing saved in " << presets.folder.getFullPathName();

    Hosted recalling (lv2);
    ASSERT_TRUE (recalling.isValid());
    const auto switchedOn = pinned::readState ({ pinned::folderOf ("LV2").getChildFile ("0.1.0-program-change-on.state") });
    recalling.restore (switchedOn);
    recalling.processBlock();
    const auto before = recalling.values();

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    midi.addEvent (juce::MidiMessage::programChange (1, 4), 0);
    recalling.plugin->processBlock (buffer, midi);
    for (int i = 0; i < 4; ++i)
        recalling.processBlock();

    const auto recalledValues = pinned::valuesIn (pinned::ownState (recalling.state()));
    for (size_t i = 0; i < numOrganParameters; ++i)
    {
        EXPECT_NEAR (recalledValues.at (idOf (i)), savedValues.at (idOf (i)), 1.0e-6f) << idOf (i) << " as saved";
        EXPECT_NEAR (recalling.values()[i], lv2.normalised (juce::NormalisableRange<float> (Params::table[i].minimum, Params::table[i].maximum),
                                                            savedValues.at (idOf (i))), 1.0e-4f) << idOf (i) << " as shown";
    }
    EXPECT_NE (before, recalling.values()) << "the LV2 instance held these values before the recall";
}

// What the LV2 protocol allows: JUCE's LV2 host learns a parameter's value only from the plug-in's
// output events, written during a block, so right after a restore it still shows the values from
// before, and the first block after it brings the restored ones. And what JUCE's LV2 host does of
// its own: a move the host made but has not yet sent (it sends moves with the next block) is sent
// after a restore that came in between, and lands on the restored value; the plug-in cannot tell
// that move from one made after the restore. A block between the move and the restore avoids it.
TEST (HostRestoreLv2, TheHostSeesARestoreFromTheNextBlockAndSendsItsUnsentMovesAfterIt)
{
    Hosted hosted (lv2);
    ASSERT_TRUE (hosted.isValid());

    const auto outcome = play (hosted, "BM B S 2B R");
    EXPECT_NEAR (outcome.atEnd[0], 0.9f, 1.0e-3f) << "16' as \"Rock 888\" set it, before the next block";
    hosted.processBlock();
    expectSame (hosted.values(), outcome.atSave, "after the first block");

    hosted.parameters[0]->setValue (0.5f);
    hosted.restore (outcome.saved);
    hosted.processBlock();
    EXPECT_NEAR (hosted.values()[0], 0.5f, 1.0e-3f) << "the host's unsent move, sent after the restore";

    hosted.parameters[0]->setValue (0.5f);
    hosted.processBlock();
    hosted.restore (outcome.saved);
    hosted.processBlock();
    expectSame (hosted.values(), outcome.atSave, "with a block between the move and the restore");
}
