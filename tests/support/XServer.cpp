// XServer.cpp -- private X servers for the end-to-end tests, and the window manager's close request.
#include "support/XServer.h"

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fcntl.h>
#include <fstream>
#include <poll.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace xtest {

// Starts the server in a child process and learns its display number through a pipe: "-displayfd"
// tells the server which descriptor to write the number to, so no number has to be picked
// beforehand. On success *display becomes, say, ":99" and the caller owns the process, which it
// ends with EndProcess; on failure the result is 0 and *display is untouched.
pid_t StartXServer(const std::vector<std::string>& command, std::string* display, const std::string& logFile)
{
    if (command.empty() || !display) return 0;
    int fds[2];
    if (pipe(fds) != 0) return 0;
    pid_t pid = fork();
    if (pid == 0) {
        close(fds[0]);
        int out =
            logFile.empty() ? open("/dev/null", O_WRONLY) : open(logFile.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (out >= 0) {
            dup2(out, 1);
            dup2(out, 2);
        }
        std::vector<std::string> args = command;
        args.push_back("-displayfd");
        args.push_back(std::to_string(fds[1]));
        std::vector<char*> argv;
        // These pointers lead into the strings of args, so args must be complete by now and must
        // outlive the execvp call.
        for (std::string& a : args) argv.push_back(&a[0]);
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        // _exit skips the exit handlers and stdio buffers the child copied from the test process.
        // It also closes the pipe, which the parent sees as end of file.
        _exit(127);
    }
    // While the parent held its own write end, read could not report end of file, and a server
    // that died early would cost the whole ten seconds.
    close(fds[1]);
    if (pid < 0) {
        close(fds[0]);
        return 0;
    }
    // The server writes its display number and a newline once it accepts connections.
    std::string number;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        pollfd p = {fds[0], POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char c;
        if (read(fds[0], &c, 1) != 1) break;  // the server ended before it was ready
        if (c == '\n') break;
        number += c;
    }
    close(fds[0]);
    // Nothing arrived in time, or the server ended first; the child still has to be stopped and
    // reaped.
    if (number.empty() || number.find_first_not_of("0123456789") != std::string::npos) {
        EndProcess(pid);
        return 0;
    }
    *display = ":" + number;
    return pid;
}

// Asks with SIGTERM, checks every 100 ms for about five seconds, then kills. The process must be a
// child of this one, since waitpid reaps nothing else.
void EndProcess(pid_t pid)
{
    // kill would take 0 as the caller's own process group and -1 as every process it may signal.
    if (pid <= 0) return;
    kill(pid, SIGTERM);
    for (int i = 0; i < 50; i++) {
        if (waitpid(pid, nullptr, WNOHANG) == pid) return;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
}

void SendCloseRequest(Display* display, Window window)
{
    XEvent e = {};
    e.xclient.type = ClientMessage;
    e.xclient.window = window;
    e.xclient.message_type = XInternAtom(display, "WM_PROTOCOLS", False);
    e.xclient.format = 32;
    e.xclient.data.l[0] = (long)XInternAtom(display, "WM_DELETE_WINDOW", False);
    e.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window.
    XSendEvent(display, window, False, NoEventMask, &e);
    XFlush(display);
}

// Sends a press and then a release. No modifier state is set, so a symbol that needs Shift arrives
// as its plain key.
void SendKey(Display* display, Window window, KeySym key)
{
    for (int type : {KeyPress, KeyRelease}) {
        XEvent e{};
        e.xkey.type = type;
        e.xkey.display = display;
        e.xkey.window = window;
        e.xkey.root = DefaultRootWindow(display);
        e.xkey.same_screen = True;
        e.xkey.keycode = XKeysymToKeycode(display, key);
        XSendEvent(display, window, True, type == KeyPress ? KeyPressMask : KeyReleaseMask, &e);
    }
    XFlush(display);
}

namespace {

// The timings of a mode of the size at about 60 Hz (the CVT rule's blanking, roughly): what a
// modeline needs besides its size. The dummy driver and Xvfb show any of them.
struct Timing {
    double clockMHz;
    int hTotal, vTotal;
};
// For 800 x 600 the totals are 800 + 200 + 32 = 1032 and 600 + 24 + 10 = 634, and the clock is
// 1032 * 634 * 60 / 1e6 = 39.26 MHz.
Timing TimingOf(const Mode& m)
{
    const int hTotal = m.width + m.width / 4 + 32, vTotal = m.height + m.height / 25 + 10;
    return {hTotal * vTotal * 60.0 / 1e6, hTotal, vTotal};
}

std::string ModeName(const Mode& m) { return std::to_string(m.width) + "x" + std::to_string(m.height); }

// The modeline of a mode for xorg.conf and xrandr: clock, then the horizontal and the vertical
// display, sync start, sync end and total.
std::string Modeline(const Mode& m)
{
    // 800 x 600 gives "39.26 800 808 840 1032 600 603 607 634 -hsync +vsync"; each group of four
    // must not decrease.
    const Timing t = TimingOf(m);
    char line[200];
    std::snprintf(line, sizeof line, "%.2f %d %d %d %d %d %d %d %d -hsync +vsync", t.clockMHz, m.width, m.width + 8,
                  m.width + 40, t.hTotal, m.height, m.height + 3, m.height + 7, t.vTotal);
    return line;
}

}  // namespace

// Only makes the modes available on the output named "screen", without switching to one. It stops
// at the first refusal, leaving the modes added before it.
bool AddModes(const std::string& display, const std::vector<Mode>& modes)
{
    for (const Mode& m : modes) {
        const std::string name = "quill_" + ModeName(m);
        const std::string xrandr = "DISPLAY=" + display + " xrandr";
        // The mode may be there from an earlier call: --newmode then fails, --addmode does not.
        std::system((xrandr + " --newmode " + name + " " + Modeline(m) + " >/dev/null 2>&1").c_str());
        if (std::system((xrandr + " --addmode screen " + name + " >/dev/null 2>&1").c_str()) != 0) return false;
    }
    return true;
}

// Points the whole process's DISPLAY at the new server; if none started, pid is 0 and DISPLAY
// stays as it was.
ScopedXvfb::ScopedXvfb(const std::vector<std::string>& extraOptions, const std::string& screen)
{
    std::vector<std::string> command = {"Xvfb", "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
    command.insert(command.end(), extraOptions.begin(), extraOptions.end());
    pid = StartXServer(command, &name);
    if (!pid) return;
    const char* d = std::getenv("DISPLAY");
    // Kept apart from the value so that the destructor can tell an unset DISPLAY from an empty
    // one.
    hadDisplay = d != nullptr;
    if (d) savedDisplay = d;
    setenv("DISPLAY", name.c_str(), 1);
}

ScopedXvfb::~ScopedXvfb()
{
    if (!pid) return;
    if (hadDisplay)
        setenv("DISPLAY", savedDisplay.c_str(), 1);
    else
        unsetenv("DISPLAY");
    EndProcess(pid);
}

namespace {

const char kDummyConf[] = R"(Section "ServerFlags"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
    Option "AllowEmptyInput" "true"
EndSection
Section "Device"
    Identifier "dummy"
    Driver "dummy"
    VideoRam 65536
EndSection
Section "Monitor"
    Identifier "monitor"
    HorizSync 5.0-1000.0
    VertRefresh 5.0-200.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
    Modeline "640x480" 25.18 640 656 752 800 480 490 492 525 -hsync -vsync
EndSection
Section "Screen"
    Identifier "screen"
    Device "dummy"
    Monitor "monitor"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600" "640x480"
        Virtual 1024 768
    EndSubSection
EndSection
)";

}  // namespace

// Unlike ScopedXvfb this leaves DISPLAY alone, so clients must connect by name. ok is set only
// after a real connection succeeded.
DummyXorg::DummyXorg()
{
    char tmpl[] = "/tmp/quill_xorg_XXXXXX";
    if (!mkdtemp(tmpl)) return;
    dir = tmpl;
    // The temporary stream closes at the end of this statement, so the configuration is on disk
    // before the server reads it.
    std::ofstream(dir + "/dummy.conf") << kDummyConf;
    pid = StartXServer(
        {"Xorg", "-config", dir + "/dummy.conf", "-noreset", "-nolisten", "tcp", "-logfile", dir + "/xorg.log"}, &name);
    if (!pid) return;
    Display* d = XOpenDisplay(name.c_str());
    ok = d != nullptr;
    if (d) XCloseDisplay(d);
}

DummyXorg::~DummyXorg()
{
    // The server goes first because its log lies in the folder removed below.
    EndProcess(pid);
    std::error_code ec;
    if (!dir.empty()) std::filesystem::remove_all(dir, ec);
}

// Connects anew on each call, because Xlib's DisplayWidth and DisplayHeight report what the
// connection learned when it opened, not a later mode change. Gives 0 x 0 when it cannot connect.
void DummyXorg::Size(int* w, int* h) const
{
    Display* d = XOpenDisplay(name.c_str());
    *w = d ? DisplayWidth(d, DefaultScreen(d)) : 0;
    *h = d ? DisplayHeight(d, DefaultScreen(d)) : 0;
    if (d) XCloseDisplay(d);
}

bool DummyXorg::Usable()
{
    return geteuid() == 0 && access("/usr/lib/xorg/modules/drivers/dummy_drv.so", F_OK) == 0 &&
           std::system("command -v Xorg >/dev/null 2>&1") == 0;
}

}  // namespace xtest
