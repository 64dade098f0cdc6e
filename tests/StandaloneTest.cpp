// Starts the standalone program as a user does, on the test's X display and with no sound card,
// finds its window, closes it as a window manager does and checks that the program ends cleanly.
#include <gtest/gtest.h>

#include "XDisplay.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <optional>
#include <string>
#include <thread>

#include <signal.h>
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
}

TEST (Standalone, OpensItsWindowWithNoSoundCardAndQuitsWhenClosed)
{
    const test::XDisplay x;
    if (! x.isOpen())
        GTEST_SKIP() << "no X display: run under xvfb-run";
    Display* display = x.get();

    char homeTemplate[] = "/tmp/ruv-standalone-XXXXXX";
    ASSERT_NE (mkdtemp (homeTemplate), nullptr);
    const std::string home = homeTemplate;

    const CloseProtocol closeProtocol (display);
    Program program (RUV_STANDALONE_BINARY, home);
    ASSERT_TRUE (program.started());

    // Its window appears, at least the editor's size, while the program keeps running.
    Window window = 0;
    for (const auto end = Clock::now() + std::chrono::seconds (20); window == 0 && program.running() && Clock::now() < end;)
    {
        program.poll();
        window = findWindow (display, DefaultRootWindow (display), "RUV AZOZU");
    }
    ASSERT_NE (window, 0u) << (program.running() ? "no window within 20 s" : "the program ended");

    XWindowAttributes attributes {};
    ASSERT_TRUE (XGetWindowAttributes (display, window, &attributes));
    EXPECT_GE (attributes.width, 720);
    EXPECT_GE (attributes.height, 400);

    // Still running a moment later: no audio device is not a reason to stop.
    program.waitForExit (std::chrono::milliseconds (500));
    ASSERT_TRUE (program.running());

    closeProtocol.askToClose (display, window);
    const auto status = program.waitForExit (std::chrono::seconds (5));
    ASSERT_TRUE (status.has_value()) << "still running 5 s after its window was closed";
    EXPECT_TRUE (WIFEXITED (*status)) << "ended by signal " << WTERMSIG (*status);
    EXPECT_EQ (WEXITSTATUS (*status), 0);

    // On the way out it saved its settings (audio device, plug-in state) in the fresh home.
    const std::string settings = home + "/.config/RUV AZOZU.settings";
    EXPECT_EQ (access (settings.c_str(), R_OK), 0) << settings;

    std::system (("rm -rf '" + home + "'").c_str());
}
