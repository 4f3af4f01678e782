// shell_startup.cpp -- the real Quillmoor program started in a scratch game folder: the
// missing settings file, settings no display can serve, a window of the exact size, full
// screen, FIFOs in place of the files it loads, and the ways it ends (exit codes).
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include "support/XServer.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include "platform/Platform.h"
#include "support/OutsideFiles.h"
#include "support/Processes.h"
#include "support/SettingsFile.h"

namespace {

std::vector<unsigned char> Settings(int32_t w, int32_t h, uint8_t full, uint8_t bump, int32_t bits)
{
    return SettingsRecord(w, h, full, bump, bits);
}

struct GameRun {
    bool endedByItself = false;  // ended before the test asked it to
    int exitCode = -1;           // -1: killed by a signal
    std::string err;             // its standard error
};

// A scratch game folder with the generated data linked in.
std::string MakeFolder(const std::vector<unsigned char>* settings)
{
    char tmpl[] = "/tmp/quill_e2e_XXXXXX";
    std::string dir = mkdtemp(tmpl);
    for (const char* sub : {"Tex", "snd"}) {
        std::string from = std::string(QUILL_GAME_DIR) + "/" + sub;
        if (access(from.c_str(), F_OK) == 0) symlink(from.c_str(), (dir + "/" + sub).c_str());
    }
    if (settings) {
        std::ofstream f(dir + "/video.qm", std::ios::binary);
        f.write((const char*)settings->data(), (std::streamsize)settings->size());
    }
    return dir;
}

// Starts the game in dir with the given SDL video driver (null: keep the X display), waits up
// to runSeconds for it to end by itself while calling `during` every 100 ms (which may ask it
// to end by returning true after acting), then sends SIGTERM and waits for the end.
GameRun Start(const std::string& dir, const char* driver, bool withDisplay, double runSeconds,
              std::function<bool(pid_t)> during = nullptr, const char* displayName = nullptr,
              const char* preload = nullptr)
{
    std::string errPath = dir + "/stderr.txt";
    pid_t pid = fork();
    if (pid == 0) {
        if (chdir(dir.c_str()) != 0) _exit(126);
        int fd = open(errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        dup2(fd, 2);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        if (driver)
            setenv("SDL_VIDEODRIVER", driver, 1);
        else
            unsetenv("SDL_VIDEODRIVER");
        if (!withDisplay) unsetenv("DISPLAY");
        if (displayName) setenv("DISPLAY", displayName, 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        if (preload) {
            setenv("LD_PRELOAD", preload, 1);
            setenv("ASAN_OPTIONS", "detect_leaks=0:verify_asan_link_order=0", 1);
        }
        std::string prog = std::string(QUILL_GAME_DIR) + "/Quillmoor";
        execl(prog.c_str(), "Quillmoor", (char*)nullptr);
        _exit(127);
    }
    GameRun r;
    int status = 0;
    auto t0 = std::chrono::steady_clock::now();
    bool asked = false;
    while (true) {
        if (waitpid(pid, &status, WNOHANG) == pid) {
            r.endedByItself = !asked;
            break;
        }
        double t = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (!asked && during && during(pid)) asked = true;
        if (!asked && t > runSeconds) {
            kill(pid, SIGTERM);
            asked = true;
        }
        if (t > runSeconds + 30) {  // never hang the suite
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            ADD_FAILURE() << "the game did not end";
            break;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
    }
    r.exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    std::ifstream f(errPath);
    std::stringstream ss;
    ss << f.rdbuf();
    r.err = ss.str();
    std::error_code ec;
    std::filesystem::remove_all(dir, ec);  // symlinks go, not what they point to
    return r;
}

// ---- a little Xlib to look at the virtual display ------------------------------------

// Windows come and go while a test walks the window tree (a window manager's own, the
// game's); a request on one that just went is no reason to end the test program.
int IgnoreXError(Display*, XErrorEvent*) { return 0; }

struct X {
    explicit X(const char* name = nullptr) : d(XOpenDisplay(name)) { XSetErrorHandler(IgnoreXError); }
    Display* d;
    ~X()
    {
        if (d) XCloseDisplay(d);
    }
    // The top-level window whose name is exactly name, or 0.
    Window Find(const char* name, Window w = 0)
    {
        if (!d) return 0;
        if (!w) w = DefaultRootWindow(d);
        XTextProperty tp{};
        if (XGetWMName(d, w, &tp) && tp.value) {  // STRING or UTF-8 names alike
            bool same = tp.nitems == std::strlen(name) && std::memcmp(tp.value, name, tp.nitems) == 0;
            XFree(tp.value);
            if (same) return w;
        }
        Window root, parent, *kids = nullptr;
        unsigned nk = 0;
        Window found = 0;
        if (XQueryTree(d, w, &root, &parent, &kids, &nk)) {
            for (unsigned i = 0; i < nk && !found; i++) found = Find(name, kids[i]);
            if (kids) XFree(kids);
        }
        return found;
    }
    bool Geometry(Window w, int* x, int* y, int* width, int* height)
    {
        XWindowAttributes a;
        if (!XGetWindowAttributes(d, w, &a)) return false;
        Window child;
        XTranslateCoordinates(d, w, DefaultRootWindow(d), 0, 0, x, y, &child);
        *width = a.width;
        *height = a.height;
        return true;
    }
    bool Viewable(Window w)
    {
        XWindowAttributes a;
        return XGetWindowAttributes(d, w, &a) && a.map_state == IsViewable;
    }
    // The window manager's close request.
    void Close(Window w) { xtest::SendCloseRequest(d, w); }
    void PressReturn(Window w) { xtest::SendKey(d, w, XK_Return); }
};

// A `during` for Start: once the game's window shows, waits ms (past the start's frames), lets
// look see the window, and closes it as the window manager does.
std::function<bool(pid_t)> CloseOnceShown(int ms, std::function<void(X&, Window)> look = nullptr)
{
    return [=](pid_t) {
        X x;
        Window w = x.Find("Quillmoor");
        if (!w || !x.Viewable(w)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(ms));
        if (look) look(x, w);
        x.Close(w);
        return true;
    };
}

bool HaveX() { return getenv("DISPLAY") && X().d; }

PlatformDisplayMode OffscreenDesktop()
{
    PlatformShutdown();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformDisplayMode m{};
    EXPECT_TRUE(PlatformGetCurrentDisplayMode(&m));
    PlatformShutdown();
    return m;
}

}  // namespace

TEST(GameStart, NoSettingsFileWithoutDisplayWritesTheMessageAndExits1)
{
    std::string dir = MakeFolder(nullptr);
    GameRun r = Start(dir, "offscreen", false, 20);
    EXPECT_TRUE(r.endedByItself);
    EXPECT_EQ(r.exitCode, 1);
    EXPECT_NE(r.err.find("Error: Please select display mode using 'Video setup'"), std::string::npos) << r.err;
}

// Without X or Wayland (and no driver named) the game says so on one line and ends with 1 before
// it starts anything: no game runs on invisibly under SDL's offscreen driver. (Without settings
// it says first that they are missing, as ever, on the same line a box would show.)
TEST(GameStart, NoDisplayAtAllIsSaidOnOneLineAndExits1)
{
    const auto desktop = Settings(0, 0, 1, 1, 32), window = Settings(640, 480, 0, 1, 32);
    for (const std::vector<unsigned char>* file : {&desktop, &window, (const std::vector<unsigned char>*)nullptr}) {
        SCOPED_TRACE(file ? (file == &desktop ? "the desktop's own" : "a window") : "without settings");
        std::string dir = MakeFolder(file);
        const char* wayland = getenv("WAYLAND_DISPLAY");
        const std::string saved = wayland ? wayland : "";
        unsetenv("WAYLAND_DISPLAY");
        const auto t0 = std::chrono::steady_clock::now();
        GameRun r = Start(dir, nullptr, false, 20);
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        if (wayland) setenv("WAYLAND_DISPLAY", saved.c_str(), 1);
        std::printf("no display: the game ended after %.3f s\n", took);
        EXPECT_TRUE(r.endedByItself);
        EXPECT_EQ(r.exitCode, 1);
        if (file)
            EXPECT_EQ(r.err, "Quillmoor: there is no display to open a window on (no Wayland or X display answers)\n");
        else
            EXPECT_EQ(r.err, "Error: Please select display mode using 'Video setup'\n");
    }
}

// Under X the message is a real box titled "Error"; no game window opens; OK ends with 1. A FIFO
// nobody writes in place of the file is the same as no file, and is never waited for.
TEST(GameStart, NoSettingsFileUnderXShowsTheBoxAndNoWindow)
{
    if (!HaveX()) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    for (bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "no file");
        std::string dir = MakeFolder(nullptr);
        if (fifo) {
            ASSERT_TRUE(outside::Make(dir + "/video.qm", outside::FIFO, {}, 0));
        }
        bool sawBox = false, sawGame = false;
        std::vector<pid_t> children;
        GameRun r = Start(dir, "x11", true, 20, [&](pid_t pid) {
            X x;
            if (x.Find("Quillmoor")) sawGame = true;
            Window box = x.Find("Error");
            if (!box || !x.Viewable(box)) return false;
            sawBox = true;
            children = proctree::ChildrenOf(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            x.PressReturn(box);
            return true;
        });
        EXPECT_TRUE(sawBox);
        EXPECT_TRUE(children.empty()) << "the box is drawn by a child process";
        EXPECT_FALSE(sawGame);
        EXPECT_EQ(r.exitCode, 1);
    }
}

// "video.qm" that is no regular file of a settings file's size counts as missing: the message,
// no window, exit 1, and no wait for a FIFO nobody writes.
TEST(GameStart, SettingsThatAreNoFileCountAsMissing)
{
    const std::vector<unsigned char> good = Settings(640, 480, 0, 0, 32);
    struct {
        const char* name;
        std::function<bool(const std::string&)> make;
    } cases[] = {
        {"a FIFO", [&](const std::string& p) { return outside::Make(p, outside::FIFO, good, 0); }},
        {"a link to /dev/zero", [&](const std::string& p) { return outside::Make(p, outside::DEVICE, good, 0); }},
        {"one byte more than the record",
         [&](const std::string& p) { return outside::Make(p, outside::OVER_LIMIT, good, 16); }},
        {"a folder", [](const std::string& p) { return mkdir(p.c_str(), 0755) == 0; }},
        {"a dangling link", [](const std::string& p) { return symlink("/nonexistent/video.qm", p.c_str()) == 0; }},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::string dir = MakeFolder(nullptr);
        ASSERT_TRUE(c.make(dir + "/video.qm"));
        GameRun r = Start(dir, "offscreen", false, 20);
        EXPECT_TRUE(r.endedByItself);
        EXPECT_EQ(r.exitCode, 1);
        EXPECT_NE(r.err.find("Error: Please select display mode using 'Video setup'"), std::string::npos) << r.err;
    }
}

// Settings files no display can serve end in one of the start-up failure rows, or run.
struct Case {
    const char* name;
    std::vector<unsigned char> file;
    bool runs;         // still running when the test ends it
    int exitCode;      // when it ends by itself
    const char* text;  // on standard error, or null
};

TEST(GameStart, SettingsNoDisplayCanServe)
{
    PlatformDisplayMode desk = OffscreenDesktop();
    std::vector<unsigned char> shortFile = Settings(640, 480, 0, 0, 32);
    shortFile.resize(8);
    const Case cases[] = {
        {"ordinary window", Settings(640, 480, 0, 1, 32), true, 0, nullptr},
        {"zero width", Settings(0, 480, 0, 0, 32), false, 1, "Error: Display mode too small"},
        {"negative height", Settings(640, -480, 0, 0, 32), false, 1, "Error: Display mode too small"},
        {"empty file", {}, false, 1, "Error: Please select display mode using 'Video setup'"},
        {"1 x 1", Settings(1, 1, 0, 0, 32), false, 1, "Error: Display mode too small"},
        {"319 x 240", Settings(319, 240, 0, 0, 32), false, 1, "Error: Display mode too small"},
        {"320 x 240", Settings(320, 240, 0, 0, 32), true, 0, nullptr},
        {"8 bytes: no settings record", shortFile, false, 1, "Error: Please select display mode using 'Video setup'"},
        {"odd colour depth in a window", Settings(640, 480, 0, 0, 7), true, 0, nullptr},
        {"larger than the display, window", Settings(100000, 100000, 0, 0, 32), true, 0, nullptr},
        // A mode the display refuses is said, and the game plays at the desktop's own resolution.
        {"full screen, no such mode", Settings(desk.width + 17, 333, 1, 0, 32), true, 0,
         "Error: Display Mode Not Compatible"},
        {"full screen, odd depth", Settings(desk.width, desk.height, 0x80, 0, 7), true, 0,
         "Error: Display Mode Not Compatible"},
        {"full screen, larger than any mode", Settings(1 << 20, 1 << 20, 1, 0, 32), true, 0,
         "Error: Display Mode Not Compatible"},
        {"full screen in the display's mode, flag 0xFF", Settings(desk.width, desk.height, 0xFF, 0xFF, 32), true, 0,
         nullptr},
        {"the desktop's own resolution", Settings(0, 0, 1, 1, 32), true, 0, nullptr},
        {"no size in a window", Settings(0, 0, 0, 1, 32), false, 1, "Error: Display mode too small"},
    };
    for (const Case& c : cases) {
        std::string dir = MakeFolder(&c.file);
        GameRun r = Start(dir, "offscreen", false, 6);
        EXPECT_EQ(r.endedByItself, !c.runs) << c.name << "\n" << r.err;
        EXPECT_EQ(r.exitCode, c.runs ? 0 : c.exitCode) << c.name << "\n" << r.err;
        if (c.text) {
            EXPECT_NE(r.err.find(c.text), std::string::npos) << c.name << "\n" << r.err;
        }
    }
}

// In a window under X: the client area is exactly the settings' size at the top-left corner,
// and the window manager's close request ends the game with 0.
TEST(GameStart, X11WindowExactSizeAndCloseExits0)
{
    if (!HaveX()) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    std::string dir = MakeFolder(nullptr);
    {
        auto s = Settings(640, 480, 0, 0, 32);
        std::ofstream f(dir + "/video.qm", std::ios::binary);
        f.write((const char*)s.data(), 16);
    }
    int gx = -1, gy = -1, gw = 0, gh = 0;
    bool seen = false;
    GameRun r = Start(dir, "x11", true, 60,
                      CloseOnceShown(1500, [&](X& x, Window w) { seen = x.Geometry(w, &gx, &gy, &gw, &gh); }));
    ASSERT_TRUE(seen) << r.err;
    EXPECT_EQ(gw, 640);
    EXPECT_EQ(gh, 480);
    EXPECT_EQ(gx, 0);
    EXPECT_EQ(gy, 0);
    EXPECT_FALSE(r.endedByItself);
    EXPECT_EQ(r.exitCode, 0) << r.err;
}

namespace {

// What a start that refuses its mode shows: the box, then the game over the whole screen.
struct BoxThenGame {
    bool sawBox = false, sawGame = false;
    int gameW = 0, gameH = 0;          // the game window's size
    std::vector<pid_t> childrenAtBox;  // the game's child processes while the box shows
};

// The check of Start for such a start on a display: answers the box with Return, then waits for
// the game window, notes its size (after `then`, which may look at the display meanwhile) and
// closes it.
std::function<bool(pid_t)> AnswerTheBoxThenClose(BoxThenGame* seen, const char* display = nullptr,
                                                 std::function<void()> then = nullptr)
{
    return [=](pid_t pid) {
        X x(display);
        if (!seen->sawBox) {
            Window box = x.Find("Error");
            if (!box || !x.Viewable(box)) return false;
            seen->sawBox = true;
            seen->childrenAtBox = proctree::ChildrenOf(pid);
            std::this_thread::sleep_for(std::chrono::milliseconds(300));
            x.PressReturn(box);
            return false;
        }
        Window w = x.Find("Quillmoor");
        if (!w || !x.Viewable(w)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(1000));
        int gx = 0, gy = 0;
        seen->sawGame = x.Geometry(w, &gx, &gy, &seen->gameW, &seen->gameH);
        if (then) then();
        x.Close(w);
        return true;
    };
}

}  // namespace

// Full screen under X in a mode the screen has: an undecorated window covering the screen.
// A mode the screen lacks: the "Display Mode Not Compatible" box, then the game over the whole
// screen in the desktop's own mode.
TEST(GameStart, X11FullScreen)
{
    if (!HaveX()) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    X x0;
    ASSERT_NE(x0.d, nullptr) << "the X server refused a connection";
    int sw = DisplayWidth(x0.d, DefaultScreen(x0.d)), sh = DisplayHeight(x0.d, DefaultScreen(x0.d));
    {
        auto s = Settings(sw, sh, 1, 0, 32);
        std::string dir = MakeFolder(&s);
        int gx = -1, gy = -1, gw = 0, gh = 0;
        bool seen = false;
        GameRun r = Start(dir, "x11", true, 60,
                          CloseOnceShown(1500, [&](X& x, Window w) { seen = x.Geometry(w, &gx, &gy, &gw, &gh); }));
        ASSERT_TRUE(seen) << r.err;
        EXPECT_EQ(gw, sw);
        EXPECT_EQ(gh, sh);
        EXPECT_EQ(gx, 0);
        EXPECT_EQ(gy, 0);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    {
        auto s = Settings(sw - 1, sh - 1, 1, 0, 32);
        std::string dir = MakeFolder(&s);
        BoxThenGame seen;
        GameRun r = Start(dir, "x11", true, 60, AnswerTheBoxThenClose(&seen));
        EXPECT_TRUE(seen.sawBox);
        // The game's threads (the sound, the pictures, the GL driver's loading) run by now: a
        // child forked to draw the box could inherit a lock one of them holds and never show it.
        EXPECT_TRUE(seen.childrenAtBox.empty()) << "the box is drawn by a child process";
        EXPECT_TRUE(seen.sawGame) << "no game after the box\n" << r.err;
        EXPECT_EQ(seen.gameW, sw);
        EXPECT_EQ(seen.gameH, sh);
        EXPECT_FALSE(r.endedByItself);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
    EXPECT_EQ(DisplayWidth(x0.d, DefaultScreen(x0.d)), sw);
}

// Another program destroys the game window (a window manager gone wrong, a tool): the game ends
// in order, as its close box ends it (the running game recorded, exit code 0), not by an X
// error on the way.
TEST(GameStart, AWindowDestroyedFromOutsideEndsTheGameInOrder)
{
    if (!HaveX()) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    const auto s = Settings(640, 480, 0, 0, 32);
    bool destroyed = false;
    GameRun r = Start(MakeFolder(&s), "x11", true, 60, [&](pid_t) {
        X x;
        Window w = x.Find("Quillmoor");
        if (!w || !x.Viewable(w)) return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(500));  // its frames are running
        XDestroyWindow(x.d, w);
        XSync(x.d, False);
        destroyed = true;
        return true;
    });
    EXPECT_TRUE(destroyed);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(r.err.find("X Error"), std::string::npos) << r.err;
}

// A polite signal (a logout's SIGHUP, a kill's SIGTERM, Ctrl+C's SIGINT) while a box is up ends
// the wait as OK does, and the program then ends as after OK: with 1 when the settings are
// missing, with 0 after a mode the screen lacks (the start-up completes, then the quit).
TEST(GameStart, APoliteSignalAnswersTheBoxAsItsOkDoes)
{
    if (!HaveX()) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    X x0;
    ASSERT_NE(x0.d, nullptr) << "the X server refused a connection";
    const int sw = DisplayWidth(x0.d, DefaultScreen(x0.d)), sh = DisplayHeight(x0.d, DefaultScreen(x0.d));
    const auto lacking = Settings(sw - 1, sh - 1, 1, 0, 32);
    struct {
        int sig;
        const char* name;
    } signals[] = {{SIGTERM, "SIGTERM"}, {SIGHUP, "SIGHUP"}, {SIGINT, "SIGINT"}};
    for (auto sig : signals)
        for (bool settings : {false, true}) {
            SCOPED_TRACE(std::string(sig.name) + (settings ? ", a mode the screen lacks" : ", no settings"));
            std::string dir = MakeFolder(settings ? &lacking : nullptr);
            bool sawBox = false;
            GameRun r = Start(dir, "x11", true, 20, [&](pid_t pid) {
                X x;
                Window box = x.Find("Error");
                if (!box || !x.Viewable(box)) return false;
                sawBox = true;
                kill(pid, sig.sig);
                return true;
            });
            EXPECT_TRUE(sawBox);
            EXPECT_EQ(r.exitCode, settings ? 0 : 1) << r.err;
        }
}

// A display without GLX: the window cannot be opened, which is said; the program ends with 1,
// having waited for the sound, the music and the pictures begun ahead of the window (a thread
// left running would load the tune into a player the program's end has already taken down).
TEST(GameStart, AWindowThatCannotOpenEndsWith1AfterTheStartUpsThreads)
{
    xtest::ScopedXvfb noGlx({"-extension", "GLX"});
    ASSERT_TRUE(noGlx.ok());
    const auto s = Settings(640, 480, 0, 0, 32);
    for (int run = 0; run < 3; run++) {
        SCOPED_TRACE("run " + std::to_string(run));
        GameRun r = Start(MakeFolder(&s), "x11", true, 20);
        EXPECT_TRUE(r.endedByItself);
        EXPECT_EQ(r.exitCode, 1) << r.err;
        EXPECT_NE(r.err.find("cannot open a 640 x 480 window"), std::string::npos) << r.err;
        for (const char* trouble : {"terminate", "Sanitizer", "runtime error"})
            EXPECT_EQ(r.err.find(trouble), std::string::npos) << r.err;
    }
}

// ---- outside files the game must not wait for ------------------------------------------

namespace {

// A scratch game folder whose every generated file is a link of its own (so that one of them
// can be put aside), the window icon included, with a window's settings.
std::string MakeLinkedFolder()
{
    auto s = Settings(640, 480, 0, 0, 32);
    std::string dir = MakeFolder(&s);
    for (const char* sub : {"Tex", "snd"}) {
        std::string link = dir + "/" + sub, from = std::string(QUILL_GAME_DIR) + "/" + sub;
        unlink(link.c_str());
        mkdir(link.c_str(), 0755);
        std::error_code ec;
        for (const auto& e : std::filesystem::directory_iterator(from, ec))
            symlink(e.path().c_str(), (link + "/" + e.path().filename().string()).c_str());
    }
    symlink((std::string(QUILL_GAME_DIR) + "/quillmoor.bmp").c_str(), (dir + "/quillmoor.bmp").c_str());
    return dir;
}

// Whether the window carries an icon for the desktop (_NET_WM_ICON).
bool HasIcon(X& x, Window w)
{
    Atom icon = XInternAtom(x.d, "_NET_WM_ICON", False), type;
    int format;
    unsigned long items = 0, after;
    unsigned char* data = nullptr;
    bool has = XGetWindowProperty(x.d, w, icon, 0, 4, False, AnyPropertyType, &type, &format, &items, &after, &data) ==
                   Success &&
               items > 0;
    if (data) XFree(data);
    return has;
}

}  // namespace

// Every picture, sound and the tune the game goes without is said on standard error, once, with
// its name and why: missing, a FIFO, damaged, cut short. The files that read say nothing.
TEST(GameStart, EveryRefusedPictureSoundAndTuneIsSaidOnceWithWhy)
{
    if (!HaveX()) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    if (access((std::string(QUILL_GAME_DIR) + "/snd/No 1.mid").c_str(), F_OK) != 0)
        GTEST_SKIP() << "no generated data in " << QUILL_GAME_DIR;
    enum How { MISSING, FIFO, GARBAGE, CUT };
    const struct {
        const char* file;
        How how;
        const char* why;
    } broken[] = {
        {"Tex/Logo.bmp", MISSING, "missing"},       // drawn by the first frame
        {"Tex/Star1.bmp", GARBAGE, "not a BMP"},    // made after it
        {"Tex/ball.bmp", FIFO, "a FIFO"},           //
        {"Tex/Textx.bmp", CUT, "cut short"},        // the glyphs: no text
        {"snd/fire.wav", MISSING, "missing"},       //
        {"snd/chain.wav", FIFO, "a FIFO"},          //
        {"snd/Explosion.wav", GARBAGE, "no PCM"},   //
        {"snd/No 1.mid", GARBAGE, "MIDI"},          // the tune
    };
    std::string dir = MakeLinkedFolder();
    for (const auto& b : broken) {
        const std::string path = dir + "/" + b.file;
        const std::string original = std::filesystem::read_symlink(path).string();
        std::filesystem::remove(path);
        if (b.how == FIFO) {
            ASSERT_TRUE(outside::Make(path, outside::FIFO, {}, 0));
        } else if (b.how == GARBAGE) {
            std::ofstream(path) << std::string(5000, 'x');
        } else if (b.how == CUT) {
            std::ifstream in(original, std::ios::binary);
            std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
            std::ofstream(path, std::ios::binary) << bytes.substr(0, bytes.size() / 2);
        }
    }
    GameRun r = Start(dir, "x11", true, 60, CloseOnceShown(1500));  // past the rest of the set-up
    EXPECT_EQ(r.exitCode, 0) << r.err;
    std::vector<std::string> said;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);)
        if (line.find(" is not used: ") != std::string::npos) said.push_back(line);
    for (const auto& b : broken) {
        SCOPED_TRACE(b.file);
        int times = 0;
        for (const std::string& line : said)
            if (line.rfind(std::string("Quillmoor: ") + b.file + " is not used: ", 0) == 0) {
                times++;
                EXPECT_NE(line.find(b.why), std::string::npos) << line;
            }
        EXPECT_EQ(times, 1) << r.err;
    }
    EXPECT_EQ(said.size(), sizeof broken / sizeof broken[0]) << r.err;
}

// The environment is read without a lock by every thread (the GL driver's warm-up reads it
// while the window is made): the game changes it only while it is the one thread, here with
// none of the settings it adds already given.
TEST(GameStart, X11TheEnvironmentChangesOnlyBeforeTheFirstThread)
{
    if (!HaveX()) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    unsetenv("ALSOFT_LOGLEVEL");
    unsetenv("SDL_VIDEO_X11_WMCLASS");
    unsetenv("SDL_VIDEO_WAYLAND_WMCLASS");
    const auto settings = Settings(640, 480, 0, 0, 32);
    std::string dir = MakeFolder(&settings);
    GameRun r = Start(dir, "x11", true, 60, CloseOnceShown(1000), nullptr, QUILL_ENV_PROBE);
    EXPECT_EQ(r.exitCode, 0) << r.err;
    int changes = 0;
    std::istringstream lines(r.err);
    for (std::string line; std::getline(lines, line);) {
        if (line.rfind("env-probe: ", 0) != 0) continue;
        changes++;
        EXPECT_NE(line.find(" with 1 threads"), std::string::npos) << line;
    }
    EXPECT_GE(changes, 3) << "the probe saw the start's own settings\n" << r.err;
}

// A FIFO nobody writes in place of any file the game loads: the game never waits for it, its
// window opens and closes as ever, and that file's default applies (here: no icon for the
// icon; a blank picture, a silent sound, no music for the others).
TEST(GameStart, X11FifoInPlaceOfAnyFileStillStarts)
{
    if (!HaveX()) GTEST_SKIP() << "needs the virtual X server (scripts/with-xvfb.sh)";
    if (access((std::string(QUILL_GAME_DIR) + "/snd/No 1.mid").c_str(), F_OK) != 0)
        GTEST_SKIP() << "no generated data in " << QUILL_GAME_DIR;
    const char* files[] = {"Tex/ball.bmp", "snd/chain.wav", "snd/No 1.mid", "quillmoor.bmp"};
    for (const char* file : files) {
        SCOPED_TRACE(file);
        std::string dir = MakeLinkedFolder();
        const std::string path = dir + "/" + file;
        ASSERT_TRUE(outside::Make(path, outside::FIFO, {}, 0));
        bool seen = false, icon = false;
        GameRun r = Start(dir, "x11", true, 60, CloseOnceShown(1000, [&](X& x, Window w) {
                              seen = true;
                              icon = HasIcon(x, w);
                          }));
        EXPECT_TRUE(seen) << "the game window never showed\n" << r.err;
        EXPECT_EQ(icon, std::string(file) != "quillmoor.bmp");
        EXPECT_FALSE(r.endedByItself);
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

// ---- a private virtual X server with a window manager ----------------------------------

namespace {

pid_t Spawn(const std::vector<std::string>& argv, const char* display)
{
    pid_t pid = fork();
    if (pid == 0) {
        if (display) setenv("DISPLAY", display, 1);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, 1);
        dup2(devnull, 2);
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execvp(a[0], a.data());
        _exit(127);
    }
    return pid;
}

bool OnPath(const char* prog)
{
    std::string cmd = std::string("command -v ") + prog + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// Xvfb 1024x768 on a free display number, with openbox managing its windows.
struct ManagedDisplay {
    std::string name;
    pid_t xvfb = -1, wm = -1;
    bool ok = false;
    ManagedDisplay()
    {
        xvfb = xtest::StartXServer({"Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset"}, &name);
        if (!xvfb || !X(name.c_str()).d) return;
        wm = Spawn({"openbox"}, name.c_str());
        // The manager announces itself on the root window.
        for (int i = 0; i < 100 && !ok; i++) {
            X x(name.c_str());
            Atom check = XInternAtom(x.d, "_NET_SUPPORTING_WM_CHECK", False);
            Atom type;
            int format;
            unsigned long items = 0, after;
            unsigned char* data = nullptr;
            if (XGetWindowProperty(x.d, DefaultRootWindow(x.d), check, 0, 1, False, AnyPropertyType, &type, &format,
                                   &items, &after, &data) == Success &&
                items > 0)
                ok = true;
            if (data) XFree(data);
            if (!ok) std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }
    ~ManagedDisplay()
    {
        xtest::EndProcess(wm);
        xtest::EndProcess(xvfb);
    }
};

// The outer frame of a managed window: the manager's parent just below the root.
Window FrameOf(X& x, Window w)
{
    Window root, parent = w, *kids = nullptr;
    unsigned nk = 0;
    Window cur = w;
    while (XQueryTree(x.d, cur, &root, &parent, &kids, &nk)) {
        if (kids) XFree(kids);
        if (parent == root) return cur;
        cur = parent;
    }
    return w;
}

}  // namespace

// Under a window manager: the decorated window's client area is exactly the settings' size and
// its frame's outer corner at the screen's corner; full screen covers the screen undecorated.
TEST(GameStart, OpenboxWindowAndFullScreen)
{
    if (!OnPath("Xvfb") || !OnPath("openbox")) GTEST_SKIP() << "needs Xvfb and openbox";
    ManagedDisplay md;
    ASSERT_TRUE(md.ok) << "openbox did not start on " << md.name;
    struct {
        int w, h, full;
        bool decorated;
    } cases[] = {{640, 480, 0, true}, {1024, 768, 1, false}};
    for (auto c : cases) {
        auto s = Settings(c.w, c.h, (uint8_t)c.full, 0, 32);
        std::string dir = MakeFolder(&s);
        int cx = -1, cy = -1, cw = 0, ch = 0, fx = -1, fy = -1, fw = 0, fh = 0;
        bool seen = false;
        GameRun r = Start(
            dir, "x11", true, 60,
            [&](pid_t) {
                X x(md.name.c_str());
                Window w = x.Find("Quillmoor");
                if (!w || !x.Viewable(w)) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(2000));  // placed and settled
                seen = x.Geometry(w, &cx, &cy, &cw, &ch) && x.Geometry(FrameOf(x, w), &fx, &fy, &fw, &fh);
                x.Close(w);
                return true;
            },
            md.name.c_str());
        ASSERT_TRUE(seen) << r.err;
        EXPECT_EQ(cw, c.w) << "full " << c.full;
        EXPECT_EQ(ch, c.h) << "full " << c.full;
        EXPECT_EQ(fx, 0) << "full " << c.full;
        EXPECT_EQ(fy, 0) << "full " << c.full;
        if (c.decorated) {
            EXPECT_GT(fh, ch) << "a caption above the client area";
            EXPECT_GT(cy, 0);
        } else {
            EXPECT_EQ(cx, 0);
            EXPECT_EQ(cy, 0);
        }
        EXPECT_EQ(r.exitCode, 0) << r.err;
    }
}

// ---- a private Xorg with the dummy video driver: real display-mode switches ------------

using xtest::DummyXorg;

// The display really switches to the settings' mode while the game runs full screen and is
// back in its own mode when the game has ended; a mode it lacks is refused with the box, and the
// game then covers the desktop without changing the mode.
TEST(GameStart, DummyXorgModeSwitchAndBack)
{
    if (geteuid() != 0 || !OnPath("Xorg") || access("/usr/lib/xorg/modules/drivers/dummy_drv.so", F_OK) != 0)
        GTEST_SKIP() << "needs root, Xorg and xserver-xorg-video-dummy";
    DummyXorg xorg;
    ASSERT_TRUE(xorg.ok) << "Xorg with the dummy driver did not start on " << xorg.name;
    int w0 = 0, h0 = 0;
    xorg.Size(&w0, &h0);
    ASSERT_EQ(w0, 1024);
    ASSERT_EQ(h0, 768);
    struct {
        int w, h, bits;
    } modes[] = {{640, 480, 32}, {800, 600, 16}};
    for (auto m : modes) {
        auto s = Settings(m.w, m.h, 1, 0, m.bits);
        std::string dir = MakeFolder(&s);
        int sw = 0, sh = 0, cw = 0, ch = 0, cx = -1, cy = -1;
        bool seen = false;
        GameRun r = Start(
            dir, "x11", true, 60,
            [&](pid_t) {
                X x(xorg.name.c_str());
                Window win = x.Find("Quillmoor");
                if (!win || !x.Viewable(win)) return false;
                std::this_thread::sleep_for(std::chrono::milliseconds(1500));
                xorg.Size(&sw, &sh);
                seen = x.Geometry(win, &cx, &cy, &cw, &ch);
                x.Close(win);
                return true;
            },
            xorg.name.c_str());
        ASSERT_TRUE(seen) << r.err;
        EXPECT_EQ(sw, m.w) << "the display switched to the settings' mode";
        EXPECT_EQ(sh, m.h);
        EXPECT_EQ(cw, m.w);
        EXPECT_EQ(ch, m.h);
        EXPECT_EQ(cx, 0);
        EXPECT_EQ(cy, 0);
        EXPECT_EQ(r.exitCode, 0) << r.err;
        int w1 = 0, h1 = 0;
        xorg.Size(&w1, &h1);
        EXPECT_EQ(w1, 1024) << "back in the display's own mode";
        EXPECT_EQ(h1, 768);
    }
    auto s = Settings(1000, 700, 1, 0, 32);  // no such mode
    std::string dir = MakeFolder(&s);
    BoxThenGame seen;
    int sw = 0, sh = 0;
    GameRun r = Start(dir, "x11", true, 60,
                      AnswerTheBoxThenClose(&seen, xorg.name.c_str(), [&] { xorg.Size(&sw, &sh); }), xorg.name.c_str());
    EXPECT_TRUE(seen.sawBox) << "Display Mode Not Compatible";
    EXPECT_FALSE(r.endedByItself) << "the game plays on after the box\n" << r.err;
    EXPECT_EQ(r.exitCode, 0) << r.err;
    EXPECT_EQ(seen.gameW, 1024) << "over the desktop in its own mode";
    EXPECT_EQ(seen.gameH, 768);
    EXPECT_EQ(sw, 1024) << "the mode never changed";
    int w2 = 0, h2 = 0;
    xorg.Size(&w2, &h2);
    EXPECT_EQ(w2, 1024);
}
