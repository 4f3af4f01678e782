// shell_desktop.cpp -- the real Quillmoor program in full screen on an Xorg that really switches
// modes (the dummy driver): every terminating signal and a crash give the desktop back (the mode,
// the screen and the outputs' gamma ramps read back exactly as before); a game killed outright
// leaves "desktop.qm", from which the next start and the restorer put the display back; a mode
// another program sets lays the game out at the new size; and on a display of one mode, as
// today's are, the setup dialog's first choice and a refused mode both play over the desktop in
// its own mode.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <X11/keysym.h>

#include "PngWriter.h"
#include "platform/DesktopState.h"
#include "support/SettingsFile.h"
#include "support/XServer.h"

#include <csignal>
#include <fcntl.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <memory>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace fs = std::filesystem;

namespace {

int IgnoreXError(Display*, XErrorEvent*) { return 0; }

// What the display shows, read on a connection of its own.
struct Shown {
    bool ok = false;
    int screenW = 0, screenH = 0, mmW = 0, mmH = 0;  // the screen
    int modeW = 0, modeH = 0;                        // the first active CRTC's mode
    std::vector<uint16_t> gamma;                     // its red, green and blue ramps
};

Shown ReadDisplay(const std::string& name)
{
    Shown s;
    Display* d = XOpenDisplay(name.c_str());
    if (!d) return s;
    s.screenW = DisplayWidth(d, DefaultScreen(d));
    s.screenH = DisplayHeight(d, DefaultScreen(d));
    s.mmW = DisplayWidthMM(d, DefaultScreen(d));
    s.mmH = DisplayHeightMM(d, DefaultScreen(d));
    if (XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d))) {
        for (int i = 0; i < res->ncrtc && !s.ok; i++) {
            XRRCrtcInfo* c = XRRGetCrtcInfo(d, res, res->crtcs[i]);
            if (c && c->mode != None) {
                s.modeW = (int)c->width;
                s.modeH = (int)c->height;
                if (XRRCrtcGamma* g = XRRGetCrtcGamma(d, res->crtcs[i])) {
                    s.gamma.assign(g->red, g->red + g->size);
                    s.gamma.insert(s.gamma.end(), g->green, g->green + g->size);
                    s.gamma.insert(s.gamma.end(), g->blue, g->blue + g->size);
                    XRRFreeGamma(g);
                }
                s.ok = true;
            }
            if (c) XRRFreeCrtcInfo(c);
        }
        XRRFreeScreenResources(res);
    }
    XCloseDisplay(d);
    return s;
}

// A ramp of the desktop's own that no setting of the game makes: three different curves.
void SetDesktopRamps(const std::string& name)
{
    Display* d = XOpenDisplay(name.c_str());
    ASSERT_NE(d, nullptr);
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    ASSERT_NE(res, nullptr);
    for (int i = 0; i < res->ncrtc; i++) {
        const int n = XRRGetCrtcGammaSize(d, res->crtcs[i]);
        if (n < 2) continue;
        XRRCrtcGamma* g = XRRAllocGamma(n);
        for (int k = 0; k < n; k++) {
            const double x = (double)k / (n - 1);
            g->red[k] = (uint16_t)(65535 * std::pow(x, 0.8));
            g->green[k] = (uint16_t)(65535 * x * 0.9);
            g->blue[k] = (uint16_t)(1000 + 64000 * std::pow(x, 1.2));
        }
        XRRSetCrtcGamma(d, res->crtcs[i], g);
        XRRFreeGamma(g);
    }
    XRRFreeScreenResources(res);
    XSync(d, False);
    XCloseDisplay(d);
}

// Polls every 50 ms until the condition holds; false when it did not within `seconds`.
bool Eventually(const std::function<bool()>& condition, double seconds = 20)
{
    const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        if (condition()) return true;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    return condition();
}

std::string Slurp(const std::string& path)
{
    std::ifstream f(path);
    std::stringstream ss;
    ss << f.rdbuf();
    return ss.str();
}

// The exit code of a child that could not make its game folder read-only (no mount namespace).
const int kNoReadOnlyFolder = 125;

// Runs a program in `dir` on the display with the environment a player has (no test settings
// beyond SDL's and OpenAL's own), its standard error to dir/<name>.err. Signals as from a
// fresh login: every one at its default, none blocked; no core files. With readOnly the folder
// is read-only for the program and everything it starts (a read-only bind mount in a mount
// namespace of its own; the test's view of the folder stays writable).
pid_t Spawn(const std::string& dir, const std::string& display, const std::vector<std::string>& argv,
            const std::string& errName, bool readOnly = false)
{
    pid_t pid = fork();
    if (pid == 0) {
        int err = open((dir + "/" + errName).c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        if (readOnly && (unshare(CLONE_NEWNS) != 0 || mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
                         mount(dir.c_str(), dir.c_str(), nullptr, MS_BIND, nullptr) != 0 ||
                         mount(nullptr, dir.c_str(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0))
            _exit(kNoReadOnlyFolder);
        if (chdir(dir.c_str()) != 0) _exit(126);
        dup2(err, 2);
        int devnull = open("/dev/null", O_RDWR);
        dup2(devnull, 0);
        dup2(devnull, 1);
        for (int sig = 1; sig < NSIG; sig++) signal(sig, SIG_DFL);
        sigset_t none;
        sigemptyset(&none);
        sigprocmask(SIG_SETMASK, &none, nullptr);
        rlimit noCore = {0, 0};
        setrlimit(RLIMIT_CORE, &noCore);
        setenv("DISPLAY", display.c_str(), 1);
        setenv("SDL_VIDEODRIVER", "x11", 1);
        setenv("ALSOFT_DRIVERS", "null", 1);
        setenv("ASAN_OPTIONS", "detect_leaks=0", 1);
        std::vector<char*> a;
        for (const std::string& s : argv) a.push_back(const_cast<char*>(s.c_str()));
        a.push_back(nullptr);
        execv(a[0], a.data());
        _exit(127);
    }
    return pid;
}

// Waits for the process to end; false (and it is killed) when it does not within `seconds`.
bool Reap(pid_t pid, int* status, double seconds = 30)
{
    if (Eventually([&] { return waitpid(pid, status, WNOHANG) == pid; }, seconds)) return true;
    kill(pid, SIGKILL);
    waitpid(pid, status, 0);
    return false;
}

int RunAndWait(const std::string& dir, const std::string& display, const std::vector<std::string>& argv,
               const std::string& errName)
{
    int status = 0;
    if (!Reap(Spawn(dir, display, argv, errName), &status)) return -1;
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The process a window belongs to (_NET_WM_PID), 0 when it does not say.
pid_t WindowPid(Display* d, Window w)
{
    Atom type = None;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    pid_t pid = 0;
    if (XGetWindowProperty(d, w, XInternAtom(d, "_NET_WM_PID", False), 0, 1, False, XA_CARDINAL, &type, &format,
                           &count, &after, &data) == Success &&
        data && format == 32 && count == 1)
        pid = (pid_t) * (long*)data;
    if (data) XFree(data);
    return pid;
}

// The first viewable top-level window of that name on the display (of the process pid, when
// given), 0 when none shows.
Window TopWindowNamed(Display* d, const char* wanted, pid_t pid = 0)
{
    Window root, parent, *kids = nullptr;
    unsigned n = 0;
    Window found = 0;
    if (!XQueryTree(d, DefaultRootWindow(d), &root, &parent, &kids, &n)) return 0;
    for (unsigned i = 0; i < n && !found; i++) {
        char* name = nullptr;
        XWindowAttributes a;
        if (XFetchName(d, kids[i], &name) && name && std::strcmp(name, wanted) == 0 &&
            XGetWindowAttributes(d, kids[i], &a) && a.map_state == IsViewable && (!pid || WindowPid(d, kids[i]) == pid))
            found = kids[i];
        if (name) XFree(name);
    }
    if (kids) XFree(kids);
    return found;
}

// The game window on the display (of the process pid, when given), 0 when it is not (yet) viewable.
Window GameWindow(Display* d, pid_t pid = 0) { return TopWindowNamed(d, "Quillmoor", pid); }

bool Xdo(const std::string& display, const std::string& args)
{
    std::string cmd = "DISPLAY=" + display + " xdotool " + args + " >/dev/null 2>&1";
    return std::system(cmd.c_str()) == 0;
}

// The root window's pixels, RGB, rows top first.
std::vector<uint8_t> Screenshot(Display* d, int w, int h)
{
    std::vector<uint8_t> rgb;
    XImage* image = XGetImage(d, DefaultRootWindow(d), 0, 0, (unsigned)w, (unsigned)h, AllPlanes, ZPixmap);
    if (!image) return rgb;
    rgb.resize((size_t)w * h * 3);
    for (int y = 0; y < h; y++)
        for (int x = 0; x < w; x++) {
            unsigned long p = XGetPixel(image, x, y);
            uint8_t* o = &rgb[((size_t)y * w + x) * 3];
            o[0] = (uint8_t)((p & image->red_mask) >> __builtin_ctzl(image->red_mask));
            o[1] = (uint8_t)((p & image->green_mask) >> __builtin_ctzl(image->green_mask));
            o[2] = (uint8_t)((p & image->blue_mask) >> __builtin_ctzl(image->blue_mask));
        }
    XDestroyImage(image);
    return rgb;
}

// A game folder of its own with the generated data linked in and a settings file.
class DesktopTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!xtest::DummyXorg::Usable()) GTEST_SKIP() << "needs root, Xorg and xserver-xorg-video-dummy";
        if (access(game.c_str(), X_OK) != 0 || access(restorer.c_str(), X_OK) != 0)
            GTEST_SKIP() << "Quillmoor and desktoprestore are not built into " << QUILL_GAME_DIR;
        XSetErrorHandler(IgnoreXError);
        xorg = std::make_unique<xtest::DummyXorg>();
        ASSERT_TRUE(xorg->ok) << "Xorg with the dummy driver did not start";
        char tmpl[] = "/tmp/quill_desktop_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* sub : {"Tex", "snd"})
            fs::create_directory_symlink(std::string(QUILL_GAME_DIR) + "/" + sub, dir + "/" + sub);
        SetDesktopRamps(xorg->name);
        desktop = ReadDisplay(xorg->name);
        ASSERT_TRUE(desktop.ok);
        ASSERT_EQ(desktop.modeW, 1024);
        ASSERT_EQ(desktop.gamma.size(), 768u) << "the dummy driver's CRTC has a 256-step ramp";
    }
    void TearDown() override
    {
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    void Settings(int w, int h, bool full)
    {
        auto s = SettingsRecord(w, h, full ? 1 : 0, 0, 32);
        std::ofstream(dir + "/video.qm", std::ios::binary).write((const char*)s.data(), 16);
    }
    bool StateFile() const { return access((dir + "/desktop.qm").c_str(), F_OK) == 0; }
    std::string StateFileText() const { return Slurp(dir + "/desktop.qm"); }
    pid_t StartGame(const std::string& errName = "game.err", bool readOnly = false, const std::string& display = "")
    {
        return Spawn(dir, display.empty() ? xorg->name : display, {game}, errName, readOnly);
    }
    std::string GameErr(const std::string& errName = "game.err") const { return Slurp(dir + "/" + errName); }

    // How the game is started and how it takes the display.
    struct Start {
        int w = 640, h = 480;
        bool fullScreen = true;
        bool readOnly = false;        // the game folder read-only for the game
        bool fileExpected = true;     // "desktop.qm" is written before the display changes
        std::string errName = "game.err";
        std::string display;          // DISPLAY as the game gets it; the server's own name when empty
        bool gamma = true;            // a key changes the outputs' gamma
        std::string gammaKey = "plus";  // that key
    };

    // Starts the game and waits until it holds the display (full screen: in the mode asked for)
    // with its gamma set by the plus key: what every way out must undo. *window: its window.
    pid_t StartWithGamma(const Start& how, Window* window = nullptr)
    {
        Settings(how.w, how.h, how.fullScreen);
        const std::vector<uint16_t> before = ReadDisplay(xorg->name).gamma;
        pid_t pid = StartGame(how.errName, how.readOnly, how.display);
        Display* d = XOpenDisplay(xorg->name.c_str());
        Window win = 0;
        bool up = Eventually([&] {
            int status = 0;
            if (how.readOnly && waitpid(pid, &status, WNOHANG) == pid) {
                pid = 0;
                return true;
            }
            win = GameWindow(d, pid);
            Shown s = ReadDisplay(xorg->name);
            return win && (!how.fullScreen || (s.modeW == how.w && s.modeH == how.h));
        });
        XCloseDisplay(d);
        if (window) *window = win;
        if (!pid) return 0;  // it could not be given a read-only folder
        EXPECT_TRUE(up) << "the game did not take the display\n" << GameErr(how.errName);
        if (!up) return pid;
        if (how.fullScreen) {
            EXPECT_EQ(StateFile(), how.fileExpected) << "what the display showed is written before the mode changes";
        }
        if (!how.gamma) return pid;
        const std::string id = std::to_string(win);
        // The key may come before the game's first frame; it is pressed again until it counts.
        bool set = Eventually([&] {
            Xdo(xorg->name, "key --window " + id + " " + how.gammaKey);
            return ReadDisplay(xorg->name).gamma != before;
        });
        EXPECT_TRUE(set) << "the plus key did not change the outputs' gamma\n" << GameErr(how.errName);
        return pid;
    }
    pid_t StartFullScreenWithGamma(int w, int h)
    {
        Start how;
        how.w = w;
        how.h = h;
        return StartWithGamma(how);
    }

    // Closes the game's window as the window manager does and waits for its exit code 0.
    void CloseGame(pid_t pid, Window win, const std::string& errName)
    {
        Display* d = XOpenDisplay(xorg->name.c_str());
        xtest::SendCloseRequest(d, win);
        XCloseDisplay(d);
        int status = 0;
        ASSERT_TRUE(Reap(pid, &status)) << GameErr(errName);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << GameErr(errName);
    }

    // The display exactly as the desktop had it, and no state file left.
    void ExpectDesktopBack(const char* what)
    {
        Shown now = ReadDisplay(xorg->name);
        EXPECT_EQ(now.modeW, desktop.modeW) << what;
        EXPECT_EQ(now.modeH, desktop.modeH) << what;
        EXPECT_EQ(now.screenW, desktop.screenW) << what;
        EXPECT_EQ(now.screenH, desktop.screenH) << what;
        EXPECT_EQ(now.mmW, desktop.mmW) << what;
        EXPECT_EQ(now.mmH, desktop.mmH) << what;
        EXPECT_TRUE(now.gamma == desktop.gamma) << what << ": the desktop's own ramps, exactly";
        EXPECT_FALSE(StateFile()) << what << ": the state file is removed after restoring";
    }

    const std::string game = std::string(QUILL_GAME_DIR) + "/Quillmoor";
    const std::string restorer = std::string(QUILL_GAME_DIR) + "/desktoprestore";
    std::unique_ptr<xtest::DummyXorg> xorg;
    std::string dir;
    Shown desktop;
};

}  // namespace

// Every catchable terminating signal: the polite ones end the game as the close box does, with
// exit code 0; a crash puts the display back and the process dies of that very signal.
TEST_F(DesktopTest, EverySignalInFullScreenGivesTheDesktopBack)
{
    struct Case {
        int sig;
        const char* name;
        bool crash;
    };
    const Case cases[] = {
        {SIGTERM, "SIGTERM", false},   {SIGINT, "SIGINT", false},     {SIGHUP, "SIGHUP", false},
        {SIGQUIT, "SIGQUIT", false},   {SIGPIPE, "SIGPIPE", false},   {SIGUSR1, "SIGUSR1", false},
        {SIGUSR2, "SIGUSR2", false},   {SIGALRM, "SIGALRM", false},   {SIGVTALRM, "SIGVTALRM", false},
        {SIGPROF, "SIGPROF", false},   {SIGXCPU, "SIGXCPU", false},   {SIGXFSZ, "SIGXFSZ", false},
        {SIGIO, "SIGIO", false},       {SIGPWR, "SIGPWR", false},     {SIGSTKFLT, "SIGSTKFLT", false},
        {SIGRTMIN, "SIGRTMIN", false}, {SIGRTMAX, "SIGRTMAX", false}, {SIGSEGV, "SIGSEGV", true},
        {SIGABRT, "SIGABRT", true},    {SIGBUS, "SIGBUS", true},      {SIGFPE, "SIGFPE", true},
        {SIGILL, "SIGILL", true},      {SIGTRAP, "SIGTRAP", true},    {SIGSYS, "SIGSYS", true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        pid_t pid = StartFullScreenWithGamma(640, 480);
        if (HasFailure()) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            return;
        }
        ASSERT_EQ(kill(pid, c.sig), 0);
        int status = 0;
        ASSERT_TRUE(Reap(pid, &status)) << "the game did not end\n" << GameErr();
        if (c.crash) {
            ASSERT_TRUE(WIFSIGNALED(status)) << "exit " << WEXITSTATUS(status) << "\n" << GameErr();
            EXPECT_EQ(WTERMSIG(status), c.sig) << "the crash ends the process by its own signal";
            EXPECT_NE(GameErr().find(std::string("Quillmoor: crashed (") + c.name + "); where:"), std::string::npos)
                << "a crash is said, with where it happened\n"
                << GameErr();
        } else {
            ASSERT_TRUE(WIFEXITED(status)) << "killed by " << WTERMSIG(status) << "\n" << GameErr();
            EXPECT_EQ(WEXITSTATUS(status), 0) << GameErr();
        }
        ExpectDesktopBack(c.name);
        SetDesktopRamps(xorg->name);  // the next case starts from the same desktop
    }
}

// SIGKILL cannot be caught: the display stays as the game had it and "desktop.qm" stays with
// it. The game's next start puts the display back before it changes anything; so does the
// restorer program, run in the game folder as the launcher runs it.
TEST_F(DesktopTest, AKilledGameLeavesTheFileAndTheNextStartAndTheRestorerPutTheDisplayBack)
{
    pid_t pid = StartFullScreenWithGamma(800, 600);
    ASSERT_FALSE(HasFailure());
    ASSERT_EQ(kill(pid, SIGKILL), 0);
    int status = 0;
    ASSERT_TRUE(Reap(pid, &status));
    Shown left = ReadDisplay(xorg->name);
    EXPECT_EQ(left.modeW, 800) << "nothing could put the mode back";
    EXPECT_NE(left.gamma, desktop.gamma);
    ASSERT_TRUE(StateFile()) << "the file that says what to put back stays";

    // The next start, in a window: it restores first and changes nothing of the display itself.
    Settings(640, 480, false);
    pid = StartGame();
    Display* d = XOpenDisplay(xorg->name.c_str());
    Window win = 0;
    EXPECT_TRUE(Eventually([&] { return (win = GameWindow(d)) != 0; })) << GameErr();
    ExpectDesktopBack("the next start");
    if (win) xtest::SendCloseRequest(d, win);
    XCloseDisplay(d);
    ASSERT_TRUE(Reap(pid, &status));
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << GameErr();

    // The restorer after another kill; a second run finds nothing to do and says nothing.
    pid = StartFullScreenWithGamma(640, 480);
    ASSERT_FALSE(HasFailure());
    kill(pid, SIGKILL);
    ASSERT_TRUE(Reap(pid, &status));
    ASSERT_TRUE(StateFile());
    EXPECT_EQ(RunAndWait(dir, xorg->name, {restorer}, "restore.err"), 0) << Slurp(dir + "/restore.err");
    ExpectDesktopBack("the restorer");
    EXPECT_EQ(RunAndWait(dir, xorg->name, {restorer}, "again.err"), 0);
    EXPECT_EQ(Slurp(dir + "/again.err"), "");
}

// Another program (xrandr) changes the mode while the game runs full screen: the game covers
// the new mode and lays itself out at its size, so the drawn pointer is where the pointer is and
// a click on the drawn close button closes the game (exit code 1). The desktop's own mode comes
// back at the end.
TEST_F(DesktopTest, FullScreenFollowsAModeAnotherProgramSets)
{
    if (std::system("command -v xrandr >/dev/null 2>&1") != 0) GTEST_SKIP() << "needs xrandr (x11-xserver-utils)";
    struct {
        int w, h;
    } modes[] = {{1024, 768}, {640, 480}};
    for (auto m : modes) {
        SCOPED_TRACE(std::to_string(m.w) + "x" + std::to_string(m.h));
        Settings(800, 600, true);
        pid_t pid = StartGame();
        Display* d = XOpenDisplay(xorg->name.c_str());
        Window win = 0;
        ASSERT_TRUE(Eventually([&] { return (win = GameWindow(d)) && ReadDisplay(xorg->name).modeW == 800; }))
            << GameErr();
        const std::string size = std::to_string(m.w) + "x" + std::to_string(m.h);
        ASSERT_EQ(std::system(("DISPLAY=" + xorg->name + " xrandr -s " + size).c_str()), 0);
        XWindowAttributes a{};
        EXPECT_TRUE(Eventually([&] { return XGetWindowAttributes(d, win, &a) && a.width == m.w && a.height == m.h; }))
            << "the window covers the new mode: " << a.width << "x" << a.height;

        // The drawn pointer over the empty black below the table, at the real pointer.
        const int px = m.w / 20, py = m.h * 93 / 100;
        Xdo(xorg->name, "mousemove " + std::to_string(px) + " " + std::to_string(py));
        std::vector<uint8_t> shot;
        auto bright = [&](int x, int y) {
            const uint8_t* p = &shot[((size_t)y * m.w + x) * 3];
            return p[0] + p[1] + p[2] > 3 * 80;
        };
        // Where the pointer's picture lies over the black: the arrow's tip, a pixel or two inside
        // the picture's corner, is the hot spot.
        int minX = m.w, minY = m.h;
        EXPECT_TRUE(Eventually([&] {
            shot = Screenshot(d, m.w, m.h);
            if (shot.empty()) return false;
            minX = m.w;
            minY = m.h;
            for (int y = py - 40; y < py + 40 && y < m.h; y++)
                for (int x = std::max(0, px - 40); x < px + 40; x++)
                    if (bright(x, y)) {
                        minX = std::min(minX, x);
                        minY = std::min(minY, y);
                    }
            return std::abs(minX - px) <= 3 && std::abs(minY - py) <= 3;
        })) << "the drawn pointer's corner at "
            << minX << "," << minY << ", the pointer at " << px << "," << py;
        if (!shot.empty()) {
            fs::create_directories(std::string(QUILL_BINARY_DIR) + "/shots");
            gen::WritePng8(std::string(QUILL_BINARY_DIR) + "/shots/desktop_follow_" + size + ".png", m.w, m.h, 3,
                           shot.data());
        }

        // The close button where the layout at the new size puts it; clicks before the game
        // waits (its fade-in) do nothing, so it is clicked until the game ends.
        const int side = (int)(0.0625f * m.w);
        const int cx = (int)(0.94f * m.w) + side / 2, cy = (int)(0.02f * m.h) + side / 2;
        int status = 0;
        bool closed = Eventually(
            [&] {
                Xdo(xorg->name, "mousemove " + std::to_string(cx) + " " + std::to_string(cy) + " click 1");
                return waitpid(pid, &status, WNOHANG) == pid;
            },
            30);
        XCloseDisplay(d);
        if (!closed) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
        }
        EXPECT_TRUE(closed) << "a click on the drawn close button closes the game\n" << GameErr();
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << GameErr();
        ExpectDesktopBack("after the game");
    }
}

// With the game folder read-only nothing can be written, and a crash still puts the mode and
// the ramps back: the game kept them in memory before it changed anything, and said on standard
// error that the file could not be written.
TEST_F(DesktopTest, ACrashInAReadOnlyFolderPutsTheDisplayBackFromMemory)
{
    Start how;
    how.w = 800;
    how.h = 600;
    how.readOnly = true;
    how.fileExpected = false;
    pid_t pid = StartWithGamma(how);
    if (!pid) GTEST_SKIP() << "no mount namespace here for a read-only game folder";
    ASSERT_FALSE(HasFailure());
    EXPECT_NE(GameErr().find("desktop.qm cannot be written"), std::string::npos) << GameErr();
    ASSERT_EQ(kill(pid, SIGSEGV), 0);
    int status = 0;
    ASSERT_TRUE(Reap(pid, &status)) << GameErr();
    EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGSEGV) << GameErr();
    ExpectDesktopBack("a crash with the folder read-only");
    EXPECT_NE(GameErr().find("desktoprestore: the display is back"), std::string::npos) << GameErr();
}

// The restorer checks a state before it acts: none of these changes anything (the display stays
// lit in the mode it shows), each ends the restorer with 1 and the file stays as it was. The
// desktop's own state then puts the display back, and the file goes.
TEST_F(DesktopTest, TheRestorerRefusesAStateTheDisplayCannotShowAndSaysSo)
{
    Display* d = XOpenDisplay(xorg->name.c_str());
    ASSERT_NE(d, nullptr);
    DesktopState own;
    ASSERT_TRUE(DesktopCapture(d, &own));
    own.what = DESKTOP_MODE | DESKTOP_GAMMA;
    DesktopCrtc* lit = nullptr;
    for (DesktopCrtc& c : own.crtcs)
        if (c.mode && !lit) lit = &c;
    ASSERT_NE(lit, nullptr);
    // The display at 800 x 600 with a ramp of its own, as a game would leave it: the putting
    // back has something to do.
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(d, DefaultRootWindow(d));
    ASSERT_NE(res, nullptr);
    DesktopState game = own;
    game.width = 800;
    game.height = 600;
    game.widthMM = game.heightMM = 0;
    for (int i = 0; i < res->nmode; i++)
        if (res->modes[i].width == 800 && res->modes[i].height == 600) {
            game.crtcs[lit - own.crtcs.data()].mode = (uint32_t)res->modes[i].id;
            game.crtcs[lit - own.crtcs.data()].modeWidth = 800;
            game.crtcs[lit - own.crtcs.data()].modeHeight = 600;
        }
    XRRFreeScreenResources(res);
    for (uint16_t& v : game.crtcs[lit - own.crtcs.data()].gamma) v = (uint16_t)(v / 2 + 100);
    std::string why;
    ASSERT_EQ(DesktopApply(d, game, DESKTOP_MODE | DESKTOP_GAMMA, &why), DESKTOP_APPLIED) << why;
    XCloseDisplay(d);
    const Shown changed = ReadDisplay(xorg->name);
    ASSERT_EQ(changed.modeW, 800);

    const size_t at = (size_t)(lit - own.crtcs.data());
    struct Case {
        const char* what;
        std::function<void(DesktopState&)> spoil;
    };
    const Case cases[] = {
        {"a screen of 1 x 1", [](DesktopState& s) { s.width = s.height = 1; }},
        {"a screen of 0 x 0", [](DesktopState& s) { s.width = s.height = 0; }},
        {"a screen beyond the server's largest", [](DesktopState& s) { s.width = s.height = 60000; }},
        {"a CRTC beyond the screen's edge", [&](DesktopState& s) { s.crtcs[at].x = 300; }},
        {"every CRTC off",
         [](DesktopState& s) {
             for (DesktopCrtc& c : s.crtcs) {
                 c.mode = 0;
                 c.outputs.clear();
             }
         }},
        {"a mode the display lacks", [&](DesktopState& s) { s.crtcs[at].mode = 0x7fff; }},
        {"an output the display lacks", [&](DesktopState& s) { s.crtcs[at].outputs = {0x7ffe}; }},
        {"an all-dark ramp", [&](DesktopState& s) { std::fill(s.crtcs[at].gamma.begin(), s.crtcs[at].gamma.end(), 0); }},
        {"a falling ramp", [&](DesktopState& s) { std::reverse(s.crtcs[at].gamma.begin(), s.crtcs[at].gamma.end()); }},
        {"a ramp of another size", [&](DesktopState& s) { s.crtcs[at].gamma.resize(3 * 16, 40000); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        DesktopState bad = own;
        c.spoil(bad);
        const std::vector<unsigned char> image = DesktopEncode(bad);
        std::ofstream(dir + "/desktop.qm", std::ios::binary).write((const char*)image.data(), (long)image.size());
        EXPECT_EQ(RunAndWait(dir, xorg->name, {restorer}, "restore.err"), 1) << Slurp(dir + "/restore.err");
        const std::string err = Slurp(dir + "/restore.err");
        EXPECT_NE(err.find("nothing was changed"), std::string::npos) << err;
        EXPECT_EQ(StateFileText(), std::string(image.begin(), image.end())) << "the file stays as it was";
        const Shown now = ReadDisplay(xorg->name);
        EXPECT_TRUE(now.ok) << "an output is still lit";
        EXPECT_EQ(now.modeW, 800);
        EXPECT_EQ(now.screenW, 800);
        EXPECT_TRUE(now.gamma == changed.gamma);
    }
    const std::vector<unsigned char> image = DesktopEncode(own);
    std::ofstream(dir + "/desktop.qm", std::ios::binary).write((const char*)image.data(), (long)image.size());
    EXPECT_EQ(RunAndWait(dir, xorg->name, {restorer}, "restore.err"), 0) << Slurp(dir + "/restore.err");
    ExpectDesktopBack("the desktop's own state");
}

// Two games in one folder: the second takes the desktop from the first's file, not the first's
// mode for the desktop; whichever ends last puts the desktop back, and the first to end leaves
// both the display and the file to the other.
TEST_F(DesktopTest, TwoGamesClosedInEitherOrderLeaveTheDesktopsOwnMode)
{
    for (bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first ends first" : "the second ends first");
        Start first;
        first.w = 800;
        first.h = 600;
        first.errName = "first.err";
        Window firstWin = 0, secondWin = 0;
        const pid_t a = StartWithGamma(first, &firstWin);
        ASSERT_FALSE(HasFailure());
        Start second;
        second.errName = "second.err";
        second.gamma = false;
        const pid_t b = StartWithGamma(second, &secondWin);
        ASSERT_FALSE(HasFailure());
        if (firstEndsFirst) {
            CloseGame(a, firstWin, "first.err");
            EXPECT_TRUE(StateFile()) << "the second game still holds the desktop";
            CloseGame(b, secondWin, "second.err");
        } else {
            CloseGame(b, secondWin, "second.err");
            EXPECT_TRUE(StateFile()) << "the first game still holds the desktop";
            CloseGame(a, firstWin, "first.err");
        }
        ExpectDesktopBack("after both games");
        SetDesktopRamps(xorg->name);
    }
}

// A game killed outright after the other game of the folder ended normally: the file it shares
// says what both changed, and the restorer puts the desktop back from it.
TEST_F(DesktopTest, ASecondGameKilledAfterTheFirstClosedLeavesTheFileForTheRestorer)
{
    Start first;
    first.w = 800;
    first.h = 600;
    first.errName = "first.err";
    Window firstWin = 0;
    const pid_t a = StartWithGamma(first, &firstWin);
    ASSERT_FALSE(HasFailure());
    Start second;
    second.fullScreen = false;
    second.errName = "second.err";
    second.gammaKey = "minus";  // another ramp than the first's
    const pid_t b = StartWithGamma(second);
    ASSERT_FALSE(HasFailure());
    CloseGame(a, firstWin, "first.err");
    ASSERT_TRUE(StateFile());
    kill(b, SIGKILL);
    int status = 0;
    ASSERT_TRUE(Reap(b, &status));
    EXPECT_EQ(RunAndWait(dir, xorg->name, {restorer}, "restore.err"), 0) << Slurp(dir + "/restore.err");
    ExpectDesktopBack("the restorer after both");
}

// The display compared by the server, not by its name: a game killed under ":N" is put right by
// a start under "unix:N", which then gives back the desktop's own mode. A file of a display
// that is not this one stays exactly as it is, whatever the game changes and puts back.
TEST_F(DesktopTest, TheDisplayIsKnownHoweverItsNameIsSpeltAndAnotherDisplaysFileStays)
{
    pid_t pid = StartFullScreenWithGamma(800, 600);
    ASSERT_FALSE(HasFailure());
    kill(pid, SIGKILL);
    int status = 0;
    ASSERT_TRUE(Reap(pid, &status));
    ASSERT_TRUE(StateFile());
    Start spelt;
    spelt.display = "unix" + xorg->name;
    spelt.gamma = false;
    Window win = 0;
    pid = StartWithGamma(spelt, &win);
    ASSERT_FALSE(HasFailure());
    CloseGame(pid, win, "game.err");
    ExpectDesktopBack(("a start under " + spelt.display).c_str());

    DesktopState other;
    other.display = ":4242";
    other.what = DESKTOP_MODE;
    other.width = 640;
    other.height = 480;
    const std::vector<unsigned char> image = DesktopEncode(other);
    std::ofstream(dir + "/desktop.qm", std::ios::binary).write((const char*)image.data(), (long)image.size());
    pid = StartFullScreenWithGamma(640, 480);
    ASSERT_FALSE(HasFailure());
    Display* d = XOpenDisplay(xorg->name.c_str());
    win = GameWindow(d, pid);
    XCloseDisplay(d);
    CloseGame(pid, win, "game.err");
    const Shown now = ReadDisplay(xorg->name);
    EXPECT_EQ(now.modeW, desktop.modeW);
    EXPECT_TRUE(now.gamma == desktop.gamma);
    EXPECT_EQ(StateFileText(), std::string(image.begin(), image.end())) << "another display's file is never written";
}

// A full-screen window another program destroys: the game ends in order and gives the desktop
// back, as its close box would.
TEST_F(DesktopTest, AFullScreenWindowDestroyedFromOutsideGivesTheDesktopBack)
{
    Start how;
    how.w = 800;
    how.h = 600;
    Window win = 0;
    const pid_t pid = StartWithGamma(how, &win);
    ASSERT_FALSE(HasFailure());
    Display* d = XOpenDisplay(xorg->name.c_str());
    XDestroyWindow(d, win);
    XSync(d, False);
    XCloseDisplay(d);
    int status = 0;
    ASSERT_TRUE(Reap(pid, &status)) << GameErr();
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << GameErr();
    EXPECT_EQ(GameErr().find("X Error"), std::string::npos) << GameErr();
    ExpectDesktopBack("a window destroyed from outside");
}

// ---- a display of one mode, as today's are ------------------------------------------------

namespace {

std::string SettingsBytes(const std::string& dir)
{
    std::ifstream in(dir + "/video.qm", std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The record of the desktop's own resolution: 0 x 0, full screen, bump mapping, 32 bits.
const std::string kDesktopRecord("\0\0\0\0\0\0\0\0\1\1\0\0\x20\0\0\0", 16);

// A game folder as the launcher makes one: the built programs and data linked in.
class OneModeDisplay : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (access(setup.c_str(), X_OK) != 0) GTEST_SKIP() << "videosetup is not built into " << QUILL_GAME_DIR;
        XSetErrorHandler(IgnoreXError);
        // Xvfb's one output has exactly one mode, its screen's (the dummy driver of Xorg always
        // adds the VESA modes, 1024 x 768 among them).
        server = xtest::StartXServer({"Xvfb", "-screen", "0", "1920x1080x24", "-nolisten", "tcp", "-noreset"}, &name);
        ASSERT_NE(server, 0) << "Xvfb did not start";
        const Shown shown = ReadDisplay(name);
        ASSERT_EQ(shown.modeW, 1920);
        ASSERT_EQ(shown.modeH, 1080);
        char tmpl[] = "/tmp/quill_onemode_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
        for (const char* name : {"Tex", "snd", "Quillmoor", "videosetup"})
            fs::create_symlink(std::string(QUILL_GAME_DIR) + "/" + name, dir + "/" + name);
        // The game the dialog starts outlives the dialog: it becomes this test's child to reap.
        prctl(PR_SET_CHILD_SUBREAPER, 1);
        d = XOpenDisplay(name.c_str());
        ASSERT_NE(d, nullptr);
    }
    void TearDown() override
    {
        if (d) XCloseDisplay(d);
        xtest::EndProcess(server);
        // Whatever is left of the game ends with the test.
        while (waitpid(-1, nullptr, WNOHANG) > 0) {
        }
        std::error_code ec;
        if (!dir.empty()) fs::remove_all(dir, ec);
    }

    // Waits for the game's window; then the mode shown is still the display's own, no box has
    // come, and the window covers the whole display. The window, 0 when it did not come.
    Window ExpectGameOverTheDesktop(const char* what)
    {
        Window win = 0;
        EXPECT_TRUE(Eventually([&] { return (win = TopWindowNamed(d, "Quillmoor")) != 0; }, 60))
            << what << ": no game window\n"
            << Slurp(dir + "/run.err");
        if (!win) return 0;
        // Past the first frames, where a box would have come.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        XWindowAttributes a{};
        EXPECT_TRUE(XGetWindowAttributes(d, win, &a));
        EXPECT_EQ(a.width, 1920) << what;
        EXPECT_EQ(a.height, 1080) << what;
        const Shown shown = ReadDisplay(name);
        EXPECT_EQ(shown.modeW, 1920) << what << ": the mode is the display's own";
        EXPECT_EQ(shown.modeH, 1080) << what;
        return win;
    }

    // Closes the game by its close box and waits for its end (it may be a grandchild).
    void CloseGame(Window win)
    {
        if (!win) return;
        xtest::SendCloseRequest(d, win);
        int status = 0;
        EXPECT_TRUE(
            Eventually([&] { return waitpid(-1, &status, WNOHANG) > 0 && !TopWindowNamed(d, "Quillmoor"); }, 30))
            << "the game did not end";
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << Slurp(dir + "/run.err");
    }

    const std::string setup = std::string(QUILL_GAME_DIR) + "/videosetup";
    pid_t server = 0;
    std::string name;  // the display
    std::string dir;
    Display* d = nullptr;
};

}  // namespace

// A first start from the menu: the dialog's OK pressed at once plays full screen at the
// display's own 1920 x 1080, with its mode as it was and no box.
TEST_F(OneModeDisplay, TheDialogsOkAtOncePlaysAtTheDesktopsOwnResolution)
{
    pid_t dialog = Spawn(dir, name, {"/usr/bin/env", "GDK_BACKEND=x11", "NO_AT_BRIDGE=1", "./videosetup"}, "run.err");
    Window win = 0;
    ASSERT_TRUE(Eventually([&] { return (win = TopWindowNamed(d, "Video setup")) != 0; }, 30))
        << Slurp(dir + "/run.err");
    // The focus starts on the full-screen box; two tabs reach OK.
    const std::string id = std::to_string(win);
    ASSERT_TRUE(Xdo(name, "windowfocus --sync " + id + " key --delay 50 Tab Tab Return"));
    // On OK the dialog's own process becomes the game.
    const Window game = ExpectGameOverTheDesktop("after the dialog");
    EXPECT_EQ(SettingsBytes(dir), kDesktopRecord);
    EXPECT_EQ(TopWindowNamed(d, "Error"), 0ul) << "a box";
    EXPECT_EQ(WindowPid(d, game), dialog) << "the game in the dialog's process";
    CloseGame(game);
    EXPECT_EQ(ReadDisplay(name).modeW, 1920);
}

// Settings that ask for 1024 x 768 full screen, a mode this display lacks: the box says so, then
// the game plays at the desktop's own size; the next start plays so at once, without the box.
TEST_F(OneModeDisplay, ARefusedModePlaysAtTheDesktopsSizeAndIsNotAskedForAgain)
{
    const auto record = SettingsRecord(1024, 768, 1, 1, 32);
    std::ofstream(dir + "/video.qm", std::ios::binary).write((const char*)record.data(), 16);
    pid_t game = Spawn(dir, name, {dir + "/Quillmoor"}, "run.err");
    Window box = 0;
    ASSERT_TRUE(Eventually([&] { return (box = TopWindowNamed(d, "Error")) != 0; }, 30)) << Slurp(dir + "/run.err");
    EXPECT_EQ(ReadDisplay(name).modeW, 1920);
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    xtest::SendKey(d, box, XK_Return);
    CloseGame(ExpectGameOverTheDesktop("after the box"));
    (void)game;
    EXPECT_EQ(SettingsBytes(dir), kDesktopRecord) << "the settings now say the desktop's own";

    Spawn(dir, name, {dir + "/Quillmoor"}, "run.err");
    const Window again = ExpectGameOverTheDesktop("the next start");
    EXPECT_EQ(TopWindowNamed(d, "Error"), 0ul) << "the box came again";
    CloseGame(again);
}
