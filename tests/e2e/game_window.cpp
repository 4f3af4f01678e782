// game_window.cpp -- the real game in a window of any size, on a private X server with a window
// manager: resized and maximised by the manager, its buttons answer where they are drawn.
// Screenshots go to <build>/shots/ to be looked at.
#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <chrono>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/AppId.h"
#include "core/Files.h"
#include "e2e/install_support.h"
#include "render/OverlayLayout.h"
#include "support/XServer.h"

namespace fs = std::filesystem;
using install::Env;
using install::RunProgram;

namespace {

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

// The screen bitmaps' squares where the layout puts them at a client size, and their centres.
struct Square {
    const SquarePlace& place;
    LayoutRect At(int w, int h) const { return PlaceSquare(place, w, h); }
    int Cx(int w, int h) const { return At(w, h).x + At(w, h).w / 2; }
    int Cy(int w, int h) const { return At(w, h).y + At(w, h).h / 2; }
};
const Square kLaunch = {kLaunchSquare};
const Square kClose = {kCloseSquare};

class GameWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        std::string why;
        game = install::MakeGameFolder(tmp.path, 640, 480, &why);
        if (game.empty()) GTEST_SKIP() << why;
        if (!OnPath("Xvfb") || !OnPath("openbox")) GTEST_SKIP() << "needs Xvfb and openbox";
        xServer =
            xtest::StartXServer({"Xvfb", "-screen", "0", "1280x1024x24", "-nolisten", "tcp", "-noreset"}, &displayName);
        ASSERT_NE(xServer, 0) << "the test's own X server did not start";
        XSetErrorHandler([](Display*, XErrorEvent*) { return 0; });
        display = XOpenDisplay(displayName.c_str());
        ASSERT_NE(display, nullptr);
        Env x{{"DISPLAY=" + displayName}, {}};
        wm = install::Spawn({"openbox"}, x, "", tmp.path + "/openbox.log");
        ASSERT_TRUE(WaitFor([&] { return ManagerRuns(); })) << "openbox did not take the screen";

        env.set = {"DISPLAY=" + displayName, "SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=null",
                   "ASAN_OPTIONS=detect_leaks=0"};
        log = tmp.path + "/game.log";
    }

    void TearDown() override
    {
        if (pid > 0) install::EndChild(pid);
        if (display) XCloseDisplay(display);
        if (wm > 0) install::EndChild(wm);
        if (xServer > 0) xtest::EndProcess(xServer);
    }

    template <class F> static bool WaitFor(F done, double seconds = 30)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (done()) return true;
            Sleep(100);
        }
        return done();
    }

    bool ManagerRuns()
    {
        Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
        Atom type;
        int format;
        unsigned long items = 0, after;
        unsigned char* data = nullptr;
        bool found = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, AnyPropertyType, &type,
                                        &format, &items, &after, &data) == Success &&
                     items > 0;
        if (data) XFree(data);
        return found;
    }

    void Start()
    {
        pid = install::Spawn({game}, env, tmp.path, log);
        ASSERT_GT(pid, 0);
        ASSERT_TRUE(WaitFor(
            [&] {
                std::string out;
                Env x{{"DISPLAY=" + displayName}, {}};
                if (RunProgram(
                        {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Quillmoor$"},
                        x, &out, 20) == 0)
                    window = std::strtoul(out.c_str(), nullptr, 10);
                return window != 0;
            },
            60))
            << "no game window: " << install::ReadFile(log);
        // The fade-in is over once the table is lit.
        ASSERT_TRUE(WaitFor([&] { return Brightness(0, 0, 480, 480) > 20; }, 60)) << "the game never lit up";
    }

    void Size(int* w, int* h)
    {
        XWindowAttributes a{};
        XGetWindowAttributes(display, window, &a);
        *w = a.width;
        *h = a.height;
    }

    // Mean brightness of a rectangle of the game window's client area, 0 to 255.
    double Brightness(int x0, int y0, int x1, int y1)
    {
        XImage* image = XGetImage(display, window, x0, y0, x1 - x0, y1 - y0, AllPlanes, ZPixmap);
        if (!image) return 0;
        double sum = 0;
        for (int y = 0; y < y1 - y0; y++)
            for (int x = 0; x < x1 - x0; x++) {
                unsigned long p = XGetPixel(image, x, y);
                sum += ((p >> 16) & 0xFF) + ((p >> 8) & 0xFF) + (p & 0xFF);
            }
        XDestroyImage(image);
        return sum / (3.0 * (x1 - x0) * (y1 - y0));
    }

    // The launch button's square at the present size: its brightness over a few frames. A
    // blinking button (armed) swings; at rest it holds still.
    double LaunchSwing()
    {
        int w, h;
        Size(&w, &h);
        const LayoutRect square = kLaunch.At(w, h);
        const int x0 = square.x, y0 = square.y, side = square.w;
        double lo = 1e9, hi = -1;
        for (int i = 0; i < 12; i++) {
            double b = Brightness(x0, y0, std::min(w, x0 + side), std::min(h, y0 + side));
            lo = std::min(lo, b);
            hi = std::max(hi, b);
            Sleep(80);
        }
        return hi - lo;
    }

    void Click(int x, int y)
    {
        Env xenv{{"DISPLAY=" + displayName}, {}};
        ASSERT_EQ(RunProgram({"xdotool", "mousemove", "--window", std::to_string(window), std::to_string(x),
                              std::to_string(y), "click", "1"},
                             xenv, nullptr, 20),
                  0);
    }

    void Shot(const std::string& name)
    {
        std::string dir = std::string(QUILL_BINARY_DIR) + "/shots";
        fs::create_directories(dir);
        Env xenv{{"DISPLAY=" + displayName}, {}};
        RunProgram({"import", "-window", "root", "-depth", "8", dir + "/" + name + ".png"}, xenv, nullptr, 30);
    }

    // Asks the window manager to maximise the window, as the title bar's button does.
    void Maximise()
    {
        XEvent e{};
        e.xclient.type = ClientMessage;
        e.xclient.window = window;
        e.xclient.message_type = XInternAtom(display, "_NET_WM_STATE", False);
        e.xclient.format = 32;
        e.xclient.data.l[0] = 1;  // add
        e.xclient.data.l[1] = (long)XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_VERT", False);
        e.xclient.data.l[2] = (long)XInternAtom(display, "_NET_WM_STATE_MAXIMIZED_HORZ", False);
        e.xclient.data.l[3] = 1;
        XSendEvent(display, DefaultRootWindow(display), False, SubstructureRedirectMask | SubstructureNotifyMask, &e);
        XFlush(display);
    }

    install::TempDir tmp;
    std::string game, log, displayName;
    Env env;
    Display* display = nullptr;
    pid_t xServer = 0, wm = 0, pid = 0;
    Window window = 0;
};

TEST_F(GameWindow, ResizedAndMaximisedTheButtonsAnswerWhereTheyAreDrawn)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    // The window tells the manager it may grow, and how small it may become.
    XSizeHints hints{};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(display, window, &hints, &supplied));
    ASSERT_TRUE(hints.flags & PMinSize);
    EXPECT_EQ(hints.min_width, 640);
    EXPECT_EQ(hints.min_height, 480);
    EXPECT_FALSE((hints.flags & PMaxSize) && hints.max_width == 640) << "the window cannot grow";

    // The manager resizes it: the picture follows at once and the launch button answers at
    // its new place (it blinks once armed, and rests once disarmed).
    Env xenv{{"DISPLAY=" + displayName}, {}};
    ASSERT_EQ(RunProgram({"xdotool", "windowsize", std::to_string(window), "1000", "700"}, xenv, nullptr, 20), 0);
    int w = 0, h = 0;
    ASSERT_TRUE(WaitFor([&] {
        Size(&w, &h);
        return w == 1000 && h == 700;
    })) << "the window is "
        << w << " x " << h;
    Sleep(500);
    Shot("game-window-resized");
    // The frame fills the new size: the table reaches beyond the old 640 x 480.
    EXPECT_GT(Brightness(0, 480, 700, 690), 5) << "the lower part of the window stays black";
    const double rest = LaunchSwing();
    Click(kLaunch.Cx(w, h), kLaunch.Cy(w, h));
    const double armed = LaunchSwing();
    EXPECT_GT(armed, rest + 10) << "the launch button did not blink after a click on it (rest " << rest << ", armed "
                                << armed << ")";
    Click(kLaunch.Cx(w, h), kLaunch.Cy(w, h));
    Sleep(300);
    EXPECT_LT(LaunchSwing(), armed / 2) << "a second click did not disarm the launch";

    // Maximised: the close button at its new place fades the game out and ends it with 1.
    Maximise();
    ASSERT_TRUE(WaitFor([&] {
        Size(&w, &h);
        return w > 1000 && h > 700;
    })) << "the window was not maximised: "
        << w << " x " << h;
    Sleep(500);
    Shot("game-window-maximised");
    Click(kClose.Cx(w, h), kClose.Cy(w, h));
    int code = -1;
    ASSERT_TRUE(install::WaitChild(pid, 60, &code)) << "the close button did not end the game";
    pid = 0;
    EXPECT_EQ(code, 1) << install::ReadFile(log);
}

// The window manager can make the window no smaller than 640 x 480.
TEST_F(GameWindow, NoSmallerThanTheSmallestSize)
{
    ASSERT_NO_FATAL_FAILURE(Start());
    Env xenv{{"DISPLAY=" + displayName}, {}};
    ASSERT_EQ(RunProgram({"xdotool", "windowsize", std::to_string(window), "900", "650"}, xenv, nullptr, 20), 0);
    int w = 0, h = 0;
    ASSERT_TRUE(WaitFor([&] {
        Size(&w, &h);
        return w == 900 && h == 650;
    }));
    ASSERT_EQ(RunProgram({"xdotool", "windowsize", std::to_string(window), "300", "200"}, xenv, nullptr, 20), 0);
    ASSERT_TRUE(WaitFor([&] {
        Size(&w, &h);
        return w != 900;
    }));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
}

}  // namespace
