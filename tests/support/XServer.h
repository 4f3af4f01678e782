// XServer.h -- X helpers the end-to-end tests share: a private X server of a test's own, the
// close request a window manager sends and a key sent to a window.
#pragma once
#include <X11/Xlib.h>

#include <string>
#include <sys/types.h>
#include <vector>

namespace xtest {

// Starts an X server of the test's own on a display number the server picks itself
// (-displayfd), so that no two tests, nor a server already running, can race for a number.
// command is the server and its options without a display (for example {"Xvfb", "-screen",
// "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}); its output goes to logFile (or is
// dropped when empty). On success sets *display to ":N" and returns the server's pid once it
// accepts connections; 0 when it did not come up within about ten seconds.
pid_t StartXServer(const std::vector<std::string>& command, std::string* display, const std::string& logFile = "");

// Ends a process started for a test: SIGTERM, then SIGKILL after five seconds; reaps it.
void EndProcess(pid_t pid);

// What a window manager sends when the player closes a window (WM_DELETE_WINDOW).
void SendCloseRequest(Display* display, Window window);

// A key pressed and released, sent to the window itself (as to a window with the focus).
void SendKey(Display* display, Window window, KeySym key);

// A display mode of a test server: its size, with the timings a monitor of 60 Hz would give it.
struct Mode {
    int width, height;
};

// Gives the X server's first output more modes it may show, through RandR (as xrandr --newmode
// and --addmode do); the server's own mode stays the one it shows. Xvfb switches between them as
// a real server does. false when the server has no RandR 1.2 output.
bool AddModes(const std::string& display, const std::vector<Mode>& modes);

// A private Xvfb of a test's own, made the display of the process (DISPLAY) while it lives:
// a server whose gamma ramps, modes or extensions no other test shares. extraOptions go to Xvfb
// (for example {"-extension", "RANDR"} for a server without RandR); screen is its size and depth.
struct ScopedXvfb {
    std::string name;
    pid_t pid = 0;
    explicit ScopedXvfb(const std::vector<std::string>& extraOptions = {}, const std::string& screen = "640x480x24");
    ~ScopedXvfb();
    ScopedXvfb(const ScopedXvfb&) = delete;
    ScopedXvfb& operator=(const ScopedXvfb&) = delete;
    bool ok() const { return pid != 0; }

private:
    std::string savedDisplay;
    bool hadDisplay = false;
};

// A private Xorg with the dummy video driver: a server that really switches display modes
// (1024x768, the desktop's, with 800x600 and 640x480), with RandR 1.2 CRTCs and gamma ramps.
// Input devices are off; XTEST still moves the pointer and clicks. Needs root and
// xserver-xorg-video-dummy (Usable says whether both are there).
struct DummyXorg {
    std::string name;  // the display, ":N"
    std::string dir;   // its configuration and log
    pid_t pid = 0;
    bool ok = false;  // the server accepts connections
    DummyXorg();
    ~DummyXorg();
    DummyXorg(const DummyXorg&) = delete;
    DummyXorg& operator=(const DummyXorg&) = delete;
    // The screen's size now (a new connection's view); 0 x 0 when it cannot be reached.
    void Size(int* w, int* h) const;
    static bool Usable();
};

}  // namespace xtest
