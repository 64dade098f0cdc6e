// Starts the standalone program as a user does, on the test's X display and with no sound card,
// finds its window, closes it as a window manager does and checks that the program ends cleanly;
// with a damaged record of its MIDI inputs in its settings, that it replaces the record and runs on;
// and works its editor from the keyboard alone, typed through XTEST; its window's class is the
// one its desktop entry names, and its window shows the desktop's icon.
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <gtest/gtest.h>

#include "NoDisplaySkip.h"
#include "PresetFolder.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace
{
    using Clock = std::chrono::steady_clock;

    // The program as a child process, killed if a test leaves it running.
    class Program
    {
    public:
        Program (const char* path, const std::string& home)
        {
            pid = fork();
            if (pid == 0)
            {
                // Its settings go to a fresh home, not the user's.
                setenv ("HOME", home.c_str(), 1);
                execl (path, path, static_cast<char*> (nullptr));
                _exit (127);
            }
        }

        ~Program()
        {
            if (running())
            {
                kill (pid, SIGKILL);
                waitpid (pid, nullptr, 0);
            }
        }

        bool started() const { return pid > 0; }
        bool running() const { return pid > 0 && ! status.has_value(); }

        // The wait status once the program has ended within the time given.
        std::optional<int> waitForExit (std::chrono::milliseconds timeout)
        {
            for (const auto end = Clock::now() + timeout; running() && Clock::now() < end;)
                poll();
            return status;
        }

        void poll()
        {
            int result = 0;
            if (running() && waitpid (pid, &result, WNOHANG) == pid)
                status = result;
            else
                std::this_thread::sleep_for (std::chrono::milliseconds (20));
        }

    private:
        pid_t pid = -1;
        std::optional<int> status;
    };

    // The window's WM_NAME bytes, whatever their encoding (JUCE writes UTF-8).
    std::string nameOf (Display* display, Window window)
    {
        XTextProperty property {};
        std::string result;
        if (XGetWMName (display, window, &property) && property.value != nullptr)
        {
            result.assign (reinterpret_cast<const char*> (property.value), property.nitems);
            XFree (property.value);
        }
        return result;
    }

    // A viewable window with the given name anywhere below the given one.
    Window findWindow (Display* display, Window parent, const std::string& name)
    {
        Window root = 0, parentOfParent = 0, *children = nullptr;
        unsigned int count = 0;
        if (! XQueryTree (display, parent, &root, &parentOfParent, &children, &count))
            return 0;

        Window found = 0;
        for (unsigned int i = 0; i < count && found == 0; ++i)
        {
            XWindowAttributes attributes {};
            if (XGetWindowAttributes (display, children[i], &attributes)
                && attributes.map_state == IsViewable && nameOf (display, children[i]) == name)
                found = children[i];
            else
                found = findWindow (display, children[i], name);
        }

        if (children != nullptr)
            XFree (children);
        return found;
    }

    // The window manager's close protocol. JUCE looks its atoms up only if they exist, and with
    // no window manager on the test's display nothing has made them: make them before the
    // program starts, as a window manager would have.
    struct CloseProtocol
    {
        explicit CloseProtocol (Display* display)
            : protocols (XInternAtom (display, "WM_PROTOCOLS", False)),
              deleteWindow (XInternAtom (display, "WM_DELETE_WINDOW", False))
        {
            XSync (display, False);
        }

        // What a window manager sends when the user clicks a window's close button.
        void askToClose (Display* display, Window window) const
        {
            XEvent event {};
            event.xclient.type = ClientMessage;
            event.xclient.window = window;
            event.xclient.message_type = protocols;
            event.xclient.format = 32;
            event.xclient.data.l[0] = (long) deleteWindow;
            event.xclient.data.l[1] = CurrentTime;
            XSendEvent (display, window, False, NoEventMask, &event);
            XFlush (display);
        }

        Atom protocols, deleteWindow;
    };

    std::string readFile (const std::string& path)
    {
        std::ifstream in (path, std::ios::binary);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }

    // The value of a key in the settings file (JUCE's XML properties), or none; found by text,
    // as the values compared here hold no XML escapes.
    std::optional<std::string> settingsValue (const std::string& file, const std::string& key)
    {
        const auto start = file.find ("<VALUE name=\"" + key + "\" val=\"");
        if (start == std::string::npos)
            return std::nullopt;
        const auto begin = file.find ("val=\"", start) + 5;
        return file.substr (begin, file.find ('"', begin) - begin);
    }

    // The MIDI inputs' record as the program writes it: its tag, then entries (none on a
    // machine without MIDI, as CI's).
    bool isMidiInputsRecord (const std::optional<std::string>& value)
    {
        const std::string tag = "ruv-midi-inputs/1";
        return value.has_value() && value->compare (0, tag.size(), tag) == 0
               && (value->size() == tag.size() || (*value)[tag.size()] == ' ');
    }

    // A desktop entry's StartupWMClass, empty when it has none.
    std::string startupWmClassOf (const std::string& entryPath)
    {
        std::istringstream entry (readFile (entryPath));
        const std::string key = "StartupWMClass=";
        for (std::string line; std::getline (entry, line);)
            if (line.compare (0, key.size(), key) == 0)
                return line.substr (key.size());
        return {};
    }

    // The class part of a window's WM_CLASS, which docks match with StartupWMClass.
    std::string windowClassOf (Display* display, Window window)
    {
        XClassHint hint {};
        std::string result;
        if (XGetClassHint (display, window, &hint))
        {
            if (hint.res_class != nullptr)
                result = hint.res_class;
            XFree (hint.res_name);
            XFree (hint.res_class);
        }
        return result;
    }

    // The first image of a window's _NET_WM_ICON (width, height, then ARGB pixels, each in a
    // long as Xlib hands 32-bit properties over), or an empty list.
    std::vector<unsigned long> windowIconOf (Display* display, Window window)
    {
        Atom type = 0;
        int format = 0;
        unsigned long count = 0, after = 0;
        unsigned char* data = nullptr;
        std::vector<unsigned long> icon;
        if (XGetWindowProperty (display, window, XInternAtom (display, "_NET_WM_ICON", False), 0, 1 << 20, False,
                                XA_CARDINAL, &type, &format, &count, &after, &data) == Success
            && data != nullptr && format == 32 && count >= 2)
        {
            const auto* values = reinterpret_cast<const unsigned long*> (data);
            const auto size = 2 + values[0] * values[1];
            if (size <= count)
                icon.assign (values, values + size);
        }
        if (data != nullptr)
            XFree (data);
        return icon;
    }

    std::string freshHome()
    {
        char homeTemplate[] = "/tmp/ruv-standalone-XXXXXX";
        return mkdtemp (homeTemplate) != nullptr ? homeTemplate : "";
    }

    // The program's window, once it has appeared (0 if it did not within 20 s).
    Window waitForWindow (Display* display, Program& program)
    {
        Window window = 0;
        for (const auto end = Clock::now() + std::chrono::seconds (20); window == 0 && program.running() && Clock::now() < end;)
        {
            program.poll();
            window = findWindow (display, DefaultRootWindow (display), "RUV AZOZU");
        }
        return window;
    }

    // Closed as a user closes it: the program must end by itself, cleanly.
    void closeAndExpectCleanExit (Display* display, const CloseProtocol& closeProtocol, Window window, Program& program)
    {
        closeProtocol.askToClose (display, window);
        const auto status = program.waitForExit (std::chrono::seconds (5));
        ASSERT_TRUE (status.has_value()) << "still running 5 s after its window was closed";
        EXPECT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status);
        EXPECT_EQ (WEXITSTATUS (*status), 0);
    }

    // A parameter's value in the organ's state as the program saved it in its settings file: the
    // state's bytes (base64 in the "filterState" value) are a value tree, read here as the
    // framework writes one (type, properties, children), looking for PARAM id="..." value="...".
    std::optional<double> findParameter (juce::InputStream& in, const juce::String& id)
    {
        const auto type = in.readString();
        juce::NamedValueSet properties;
        for (int i = in.readCompressedInt(); --i >= 0 && ! in.isExhausted();)
        {
            const auto name = in.readString();
            properties.set (name, juce::var::readFromStream (in));
        }
        if (type == "PARAM" && properties["id"].toString() == id)
            return (double) properties["value"];

        for (int i = in.readCompressedInt(); --i >= 0 && ! in.isExhausted();)
            if (const auto found = findParameter (in, id))
                return found;
        return std::nullopt;
    }

    std::optional<double> savedParameter (const std::string& settingsFile, const juce::String& id)
    {
        const auto xml = juce::XmlDocument::parse (juce::File (settingsFile));
        if (xml == nullptr)
            return std::nullopt;
        for (auto* value : xml->getChildWithTagNameIterator ("VALUE"))
            if (value->getStringAttribute ("name") == "filterState")
            {
                juce::MemoryBlock state;
                if (! state.fromBase64Encoding (value->getStringAttribute ("val")))
                    return std::nullopt;
                juce::MemoryInputStream in (state, false);
                return findParameter (in, id);
            }
        return std::nullopt;
    }

    // A key typed as the user types it: down and up, to the window with the input focus.
    void typeKey (Display* display, KeySym key)
    {
        const auto code = XKeysymToKeycode (display, key);
        XTestFakeKeyEvent (display, code, True, CurrentTime);
        XTestFakeKeyEvent (display, code, False, CurrentTime);
        XFlush (display);
        std::this_thread::sleep_for (std::chrono::milliseconds (200)); // the program's turn
    }
    bool hasXTest (Display* display)
    {
        int eventBase = 0, errorBase = 0, major = 0, minor = 0;
        return XTestQueryExtension (display, &eventBase, &errorBase, &major, &minor);
    }

    // With no window manager, the window gets the input focus as it would on a click.
    void giveInputFocus (Display* display, Window window, Program& program)
    {
        program.waitForExit (std::chrono::milliseconds (500));
        XRaiseWindow (display, window);
        XSetInputFocus (display, window, RevertToParent, CurrentTime);
        XFlush (display);
        program.waitForExit (std::chrono::milliseconds (300));
    }

    // A key typed with a modifier held, as Shift+F10.
    void typeKeyWith (Display* display, KeySym modifier, KeySym key)
    {
        const auto held = XKeysymToKeycode (display, modifier);
        XTestFakeKeyEvent (display, held, True, CurrentTime);
        typeKey (display, key);
        XTestFakeKeyEvent (display, held, False, CurrentTime);
        XFlush (display);
    }

    // The program in a home of its own (which the test may lay out first), its window shown;
    // open() also gives it the input focus, ready for typed keys. Both assert: a test goes on
    // only without a fatal failure.
    struct RunningStandalone
    {
        explicit RunningStandalone (Display* displayToUse) : display (displayToUse), closeProtocol (displayToUse) {}
        ~RunningStandalone() { if (! home.empty()) std::system (("rm -rf '" + home + "'").c_str()); }

        void start()
        {
            ASSERT_FALSE (home.empty());
            program = std::make_unique<Program> (RUV_STANDALONE_BINARY, home);
            ASSERT_TRUE (program->started());
            window = waitForWindow (display, *program);
            ASSERT_NE (window, 0u) << (program->running() ? "no window within 20 s" : "the program ended");
        }

        void open()
        {
            start();
            if (! testing::Test::HasFatalFailure())
                giveInputFocus (display, window, *program);
        }

        void type (KeySym key) const { typeKey (display, key); }
        void closeAndExpectCleanExit() { ::closeAndExpectCleanExit (display, closeProtocol, window, *program); }
        std::string settings() const { return home + "/.config/RUV AZOZU.settings"; }

        Display* const display;
        const std::string home = freshHome();
        const CloseProtocol closeProtocol; // made before the program starts
        std::unique_ptr<Program> program;
        Window window = 0;
    };
}

TEST (Standalone, OpensItsWindowWithNoSoundCardAndQuitsWhenClosed)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    Display* display = x.get();

    const auto home = freshHome();
    ASSERT_FALSE (home.empty());

    const CloseProtocol closeProtocol (display);
    Program program (RUV_STANDALONE_BINARY, home);
    ASSERT_TRUE (program.started());

    // Its window appears, at least the editor's size, while the program keeps running.
    const Window window = waitForWindow (display, program);
    ASSERT_NE (window, 0u) << (program.running() ? "no window within 20 s" : "the program ended");

    XWindowAttributes attributes {};
    ASSERT_TRUE (XGetWindowAttributes (display, window, &attributes));
    EXPECT_GE (attributes.width, 720);
    EXPECT_GE (attributes.height, 400);

    // Still running a moment later: no audio device is not a reason to stop.
    program.waitForExit (std::chrono::milliseconds (500));
    ASSERT_TRUE (program.running());

    closeAndExpectCleanExit (display, closeProtocol, window, program);

    // On the way out it saved its settings (audio device, plug-in state) in the fresh home, and
    // the record of the MIDI inputs it has seen, which only its MIDI companion writes.
    const std::string settings = home + "/.config/RUV AZOZU.settings";
    EXPECT_EQ (access (settings.c_str(), R_OK), 0) << settings;
    const auto file = readFile (settings);
    EXPECT_TRUE (isMidiInputsRecord (settingsValue (file, "ruvMidiInputs"))) << file;

    std::system (("rm -rf '" + home + "'").c_str());
}

// Docks group a window with its menu entry by the entry's StartupWMClass, so that must be the
// class JUCE gives the window; and the window shows the icon the menu entry shows, pixel for
// pixel. The control: the broken fixture entry names the command, a common slip, and differs.
TEST (Standalone, ItsWindowClassIsTheMenuEntrysAndItShowsTheMenuEntrysIcon)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    Display* display = x.get();

    RunningStandalone standalone (display);
    ASSERT_NO_FATAL_FAILURE (standalone.start());
    const Window window = standalone.window;

    const auto windowClass = windowClassOf (display, window);
    EXPECT_FALSE (windowClass.empty());
    EXPECT_EQ (startupWmClassOf (RUV_DESKTOP_ENTRY), windowClass) << RUV_DESKTOP_ENTRY;
    const auto slip = startupWmClassOf (RUV_BROKEN_DESKTOP_ENTRY);
    EXPECT_FALSE (slip.empty());
    EXPECT_NE (slip, windowClass) << "the control's entry must not match";

    const auto expected = juce::ImageFileFormat::loadFrom (juce::File (RUV_DESKTOP_ICON));
    ASSERT_TRUE (expected.isValid()) << RUV_DESKTOP_ICON;
    const auto icon = windowIconOf (display, window);
    ASSERT_GE (icon.size(), 2u) << "the window has no _NET_WM_ICON";
    ASSERT_EQ (icon[0], (unsigned long) expected.getWidth());
    ASSERT_EQ (icon[1], (unsigned long) expected.getHeight());
    int differing = 0;
    for (int row = 0; row < expected.getHeight(); ++row)
        for (int column = 0; column < expected.getWidth(); ++column)
            if ((icon[2 + (size_t) (row * expected.getWidth() + column)] & 0xffffffffUL) != expected.getPixelAt (column, row).getARGB())
                ++differing;
    EXPECT_EQ (differing, 0);

    standalone.closeAndExpectCleanExit();
}

TEST (Standalone, ReplacesGarbageInItsMidiInputsRecordAndKeepsRunning)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    Display* display = x.get();

    const auto home = freshHome();
    ASSERT_FALSE (home.empty());
    const std::string settings = home + "/.config/RUV AZOZU.settings";
    ASSERT_EQ (std::system (("mkdir -p '" + home + "/.config'").c_str()), 0);

    // A damaged record (markup, a newline, a broken escape) beside another program's key.
    const std::string garbage = "&lt;a&gt;&lt;a&gt;ruv-midi-inputs/1 1:%zz&#10;0:&#1;";
    {
        std::ofstream out (settings, std::ios::binary);
        out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n\n<PROPERTIES>\n"
            << "  <VALUE name=\"ruvMidiInputs\" val=\"" << garbage << "\"/>\n"
            << "  <VALUE name=\"otherKey\" val=\"kept\"/>\n"
            << "</PROPERTIES>\n";
    }
    // Control: the garbage is not taken for a record by the check below.
    ASSERT_FALSE (isMidiInputsRecord (settingsValue (readFile (settings), "ruvMidiInputs")));

    const CloseProtocol closeProtocol (display);
    Program program (RUV_STANDALONE_BINARY, home);
    ASSERT_TRUE (program.started());
    const Window window = waitForWindow (display, program);
    ASSERT_NE (window, 0u) << (program.running() ? "no window within 20 s" : "the program ended");

    // While it runs, a clean record replaces the garbage on disk (the settings file is saved a
    // few seconds after a change), and the program goes on running.
    std::string file;
    for (const auto end = Clock::now() + std::chrono::seconds (20);
         program.running() && Clock::now() < end && ! isMidiInputsRecord (settingsValue (file, "ruvMidiInputs"));)
    {
        program.waitForExit (std::chrono::milliseconds (200));
        file = readFile (settings);
    }
    EXPECT_TRUE (isMidiInputsRecord (settingsValue (file, "ruvMidiInputs"))) << file;
    ASSERT_TRUE (program.running()) << "the program ended";

    closeAndExpectCleanExit (display, closeProtocol, window, program);

    file = readFile (settings);
    EXPECT_TRUE (isMidiInputsRecord (settingsValue (file, "ruvMidiInputs"))) << file;
    EXPECT_EQ (settingsValue (file, "otherKey"), std::optional<std::string> ("kept")) << file;
    EXPECT_NE (file.find ("</PROPERTIES>"), std::string::npos) << file;

    std::system (("rm -rf '" + home + "'").c_str());
}

// A named pipe under the settings file's name (a synced or restored home can hold one) would hold
// the start forever: the framework reads its settings before the window. It is set aside and kept,
// the window opens, and fresh settings are saved on the way out.
TEST (Standalone, OpensItsWindowWhenItsSettingsFileIsANamedPipe)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);

    RunningStandalone standalone (x.get());
    const auto settings = standalone.settings();
    ASSERT_EQ (std::system (("mkdir -p '" + standalone.home + "/.config'").c_str()), 0);
    ASSERT_EQ (mkfifo (settings.c_str(), 0644), 0);

    ASSERT_NO_FATAL_FAILURE (standalone.start());
    standalone.closeAndExpectCleanExit();

    struct stat entry {};
    ASSERT_EQ (stat ((settings + ".unreadable").c_str(), &entry), 0);
    EXPECT_TRUE (S_ISFIFO (entry.st_mode)) << "the pipe is kept as it was";
    ASSERT_EQ (stat (settings.c_str(), &entry), 0);
    EXPECT_TRUE (S_ISREG (entry.st_mode)) << "fresh settings were saved";
}

TEST (Standalone, TabReachesAKnobAndEndTurnsItUpAndTheSavedStateHoldsIt)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    Display* display = x.get();
    if (! hasXTest (display))
        GTEST_SKIP() << "the X server has no XTEST extension";

    RunningStandalone standalone (display);
    standalone.open();
    if (HasFatalFailure())
        return;

    // Tab: the preset box; Tab: the first knob, the 16' drawbar (90 % when it starts); End: 100 %.
    standalone.type (XK_Tab);
    standalone.type (XK_Tab);
    standalone.type (XK_End);
    ASSERT_TRUE (standalone.program->running());

    standalone.closeAndExpectCleanExit();

    // Only that knob moved: its neighbour and the volume kept their starting values.
    const auto settings = standalone.settings();
    const auto bar1 = savedParameter (settings, "bar1");
    ASSERT_TRUE (bar1.has_value()) << "no organ state in " << settings;
    EXPECT_DOUBLE_EQ (*bar1, 1.0);
    EXPECT_NEAR (savedParameter (settings, "bar2").value_or (-1.0), 0.0, 1.0e-6);
    EXPECT_NEAR (savedParameter (settings, "volume").value_or (0.0), -10.0, 1.0e-4);
}

// The preset box's menu and the naming field from the keyboard alone: Tab to the box, Shift+F10,
// Down and Enter on "Save as new preset...", a name typed, Enter. The preset is in the folder.
TEST (Standalone, ThePresetMenuAndTheNamingFieldWorkFromTheKeyboard)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    Display* display = x.get();
    if (! hasXTest (display))
        GTEST_SKIP() << "the X server has no XTEST extension";

    const PresetFolder presets; // the program inherits it
    RunningStandalone standalone (display);
    standalone.open();
    if (HasFatalFailure())
        return;

    standalone.type (XK_Tab);                   // the preset box
    typeKeyWith (display, XK_Shift_L, XK_F10);  // its menu
    standalone.type (XK_Down);                  // "Save as new preset..."
    standalone.type (XK_Return);                // the naming field, with the keyboard
    for (const KeySym letter : { XK_s, XK_t, XK_a, XK_g, XK_e })
        standalone.type (letter);
    standalone.type (XK_Return);
    ASSERT_TRUE (standalone.program->running());

    const auto saved = presets.file ("stage.ruvpreset");
    for (const auto end = Clock::now() + std::chrono::seconds (3); ! saved.existsAsFile() && Clock::now() < end;)
        std::this_thread::sleep_for (std::chrono::milliseconds (50));
    EXPECT_TRUE (saved.existsAsFile()) << "no preset file in " << presets.folder.getFullPathName();
    EXPECT_TRUE (saved.loadFileAsString().contains ("\"program\": 5"));

    standalone.closeAndExpectCleanExit();
}

// A preset another format saved, in the shared folder: the standalone program lists it below the
// factory presets and recalls it from the keyboard (Tab to the box, Down past the other three
// factory presets onto it), and its saved state holds every value of the preset.
TEST (Standalone, RecallsAPresetAnotherFormatSavedFromItsBoxByKeyboard)
{
    const test::XDisplay x;
    RUV_SKIP_WITHOUT_DISPLAY (x);
    Display* display = x.get();
    if (! hasXTest (display))
        GTEST_SKIP() << "the X server has no XTEST extension";

    // Every value away from each factory preset's, so none of them can pass for it.
    const std::pair<const char*, double> values[] = {
        { "bar1", 0.25 }, { "bar2", 0.5 }, { "bar3", 0.125 }, { "bar4", 1.0 }, { "bar5", 0.75 },
        { "bar6", 0.0 }, { "bar7", 0.375 }, { "bar8", 0.625 }, { "bar9", 0.875 }, { "perc", 0.0 },
        { "vibrato", 0.5 }, { "rotary", 0.0 }, { "drive", 0.125 }, { "volume", -4.0 } };
    juce::StringArray fields;
    for (const auto& [id, value] : values)
        fields.add (juce::String ("\"") + id + "\": " + juce::String (value));
    const auto text = "{ \"format\": \"RUV AZOZU preset\", \"version\": 1, \"name\": \"Slow Ballad\", "
                      "\"program\": 5, \"values\": { " + fields.joinIntoString (", ") + " } }\n";

    const PresetFolder presets; // the program inherits it
    ASSERT_TRUE (presets.file ("Slow Ballad.ruvpreset").replaceWithText (text));
    RunningStandalone standalone (display);
    standalone.open();
    if (HasFatalFailure())
        return;

    standalone.type (XK_Tab); // the preset box, showing Full Gospel
    for (int item = 0; item < 4; ++item)
        standalone.type (XK_Down);
    ASSERT_TRUE (standalone.program->running());

    standalone.closeAndExpectCleanExit();

    for (const auto& [id, value] : values)
    {
        const auto saved = savedParameter (standalone.settings(), id);
        ASSERT_TRUE (saved.has_value()) << id << " not in " << standalone.settings();
        EXPECT_NEAR (*saved, value, 1.0e-6) << id;
    }
}
