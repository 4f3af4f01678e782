// game_wayland.cpp -- the real game on a Wayland desktop: a Weston compositor of the test's own
// (its X11 back end on a private virtual X server; SDL 2.26 cannot start on Weston's headless
// back end, which has no seat) at an output scale of 2, as a HiDPI desktop has. The game comes
// up on Wayland by itself although an X display is set too, its window carries the application
// id and draws at the device's pixels, covers the output at the desktop's own resolution, and it
// is played: a key, a click, and a window made larger.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "core/AppId.h"
#include "e2e/install_support.h"
#include "support/XServer.h"

namespace fs = std::filesystem;
using install::Env;

namespace {

bool OnPath(const char* program)
{
    return std::system((std::string("command -v ") + program + " >/dev/null 2>&1").c_str()) == 0;
}

size_t Count(const std::string& text, const std::string& what)
{
    size_t n = 0;
    for (size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + what.size())) n++;
    return n;
}

// An output of 1200 x 900 in the desktop's units at scale 2: Weston's window on the virtual X
// server has 2400 x 1800 pixels. No panel, so that a maximised window starts at the top.
class Wayland : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!OnPath("weston") || !OnPath("Xvfb")) GTEST_SKIP() << "needs weston and Xvfb";
        std::string why;
        game = install::MakeGameFolder(tmp.path, 640, 480, &why);
        if (game.empty()) GTEST_SKIP() << why;
        server = xtest::StartXServer({"Xvfb", "-screen", "0", "2560x2048x24", "-nolisten", "tcp", "-noreset"}, &x);
        ASSERT_NE(server, 0);
        runtime = tmp.path + "/runtime";
        fs::create_directories(runtime);
        fs::permissions(runtime, fs::perms::owner_all);
        std::ofstream(tmp.path + "/weston.ini") << "[core]\nidle-time=0\n[shell]\npanel-position=none\n";
        weston = install::Spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=quill-test",
                                 "--config=" + tmp.path + "/weston.ini", "--width=1200", "--height=900", "--scale=2"},
                                Env{{"DISPLAY=" + x, "XDG_RUNTIME_DIR=" + runtime}, {"WAYLAND_DISPLAY"}}, "",
                                tmp.path + "/weston.log");
        for (int i = 0; i < 200 && !fs::exists(runtime + "/quill-test"); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        ASSERT_TRUE(fs::exists(runtime + "/quill-test")) << install::ReadFile(tmp.path + "/weston.log");
    }
    void TearDown() override
    {
        if (pid > 0) install::EndChild(pid);
        if (weston > 0) install::EndChild(weston);
        xtest::EndProcess(server);
    }

    // Starts the game as a Wayland desktop does, with the X display of Xwayland set as well and
    // no driver named; libwayland's own protocol log tells what it asked of the compositor.
    void StartGame()
    {
        Env env{{"WAYLAND_DISPLAY=quill-test", "XDG_RUNTIME_DIR=" + runtime, "DISPLAY=" + x, "WAYLAND_DEBUG=client",
                 "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"},
                {"SDL_VIDEODRIVER"}};
        pid = install::Spawn({game}, env, tmp.path, log);
    }
    std::string Log() const { return install::ReadFile(log); }

    // Waits until the protocol log holds `what` at least n times; false when the game ended or
    // the time ran out.
    bool WaitFor(const std::string& what, size_t n, double seconds = 90)
    {
        const auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            if (Count(Log(), what) >= n) return true;
            int code = 0;
            if (install::WaitChild(pid, 0.2, &code)) {
                pid = -1;
                return false;
            }
        }
        return false;
    }

    // The X server's view: Weston's window, the input of the desktop.
    bool Xdo(const std::string& args)
    {
        return install::RunProgram({"sh", "-c", "xdotool " + args}, Env{{"DISPLAY=" + x}, {}}, nullptr, 30) == 0;
    }
    // The mean brightness (0 to 1) of the desktop's picture.
    double Brightness(const std::string& shot)
    {
        const std::string png = tmp.path + "/" + shot + ".png";
        install::RunProgram({"import", "-window", "root", "-crop", "2400x1800+0+0", "-depth", "8", png},
                            Env{{"DISPLAY=" + x}, {}}, nullptr, 30);
        std::string out;
        install::RunProgram({"convert", png, "-colorspace", "Gray", "-format", "%[fx:mean]", "info:"}, {}, &out, 30);
        return std::atof(out.c_str());
    }
    void KeepShot(const std::string& shot, const std::string& as)
    {
        const std::string shots = std::string(QUILL_BINARY_DIR) + "/shots";
        fs::create_directories(shots);
        install::RunProgram({"convert", tmp.path + "/" + shot + ".png", "-resize", "50%", shots + "/" + as}, {},
                            nullptr, 30);
    }

    // Ends the game as a session's end does (SIGTERM, the close box's way); its exit code.
    int EndGame()
    {
        kill(pid, SIGTERM);
        int code = -1;
        if (!install::WaitChild(pid, 30, &code)) install::EndChild(pid);
        pid = -1;
        return code;
    }

    install::TempDir tmp;
    std::string game, x, runtime, log = tmp.path + "/game.log";
    pid_t server = 0, weston = -1, pid = -1;
};

// The game chooses Wayland over the X display set beside it, carries the application id, and
// draws its 640 x 480 in 1280 x 960 real pixels.
TEST_F(Wayland, RunsNativelyWithTheApplicationIdAtTheRealPixelSize)
{
    StartGame();
    // Frames follow one another: the surface is committed again and again (past the fade-in).
    const bool drew = WaitFor(".commit()", 150);
    Brightness("scale2");
    KeepShot("scale2", "game-wayland-scale2.png");
    const std::string text = Log();
    ASSERT_TRUE(drew) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    EXPECT_EQ(EndGame(), 0) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos);
    EXPECT_NE(text.find(std::string("set_app_id(\"") + QUILL_APPLICATION_ID + "\")"), std::string::npos)
        << "the window does not carry the application id";
    EXPECT_NE(text.find("set_buffer_scale(2)"), std::string::npos);
    EXPECT_NE(text.find(", 1280, 960, 5120, "), std::string::npos) << "no frame at the real pixel size";
    EXPECT_EQ(text.find("Quillmoor: "), std::string::npos) << "the game complained";
}

// The desktop's own resolution is Wayland's full screen: the compositor is asked for it, and the
// game draws the whole output, 1200 x 900 of the desktop's units in 2400 x 1800 real pixels.
TEST_F(Wayland, TheDesktopsOwnResolutionIsItsFullScreen)
{
    install::WriteFile(tmp.path + "/video.qm", std::string("\0\0\0\0\0\0\0\0\1\1\0\0\x20\0\0\0", 16));
    StartGame();
    ASSERT_TRUE(WaitFor(".set_fullscreen(", 1)) << Log();
    EXPECT_TRUE(WaitFor(", 2400, 1800, 9600, ", 1, 60)) << "no frame over the whole output";
    ASSERT_TRUE(WaitFor(".commit()", 60)) << Log();
    Brightness("fullscreen");
    KeepShot("fullscreen", "game-wayland-fullscreen.png");
    EXPECT_EQ(EndGame(), 0);
    EXPECT_EQ(Log().find("Quillmoor: "), std::string::npos) << "the game complained";
    EXPECT_EQ(Log().find("AddressSanitizer"), std::string::npos);
}

// Played on Wayland: the window made as large as the desktop lets it (Weston's maximise key), the
// high-score key shows the table over the paused game, and a click closes it again.
TEST_F(Wayland, PlaysAKeyAndAClickAndIsResized)
{
    StartGame();
    ASSERT_TRUE(WaitFor(".commit()", 150)) << Log();
    // Keys act on the window Weston has activated: its keyboard enters the game's surface, some
    // time after the first frames on a loaded machine.
    ASSERT_TRUE(WaitFor("get_keyboard(new id wl_keyboard@", 1)) << Log();
    const std::string text = Log();
    const size_t at = text.find("get_keyboard(new id wl_keyboard@") + std::strlen("get_keyboard(new id ");
    const std::string keyboard = text.substr(at, text.find(')', at) - at);
    ASSERT_TRUE(WaitFor(keyboard + ".enter(", 1, 30)) << "Weston never gave the game its keyboard\n" << Log();
    // Weston's window takes the X server's keyboard; the game's window has Weston's.
    std::string id;
    install::RunProgram({"xdotool", "search", "--class", "Weston Compositor"}, Env{{"DISPLAY=" + x}, {}}, &id, 30);
    id = id.substr(0, id.find('\n'));
    ASSERT_FALSE(id.empty()) << "no Weston window on " << x;
    ASSERT_TRUE(Xdo("mousemove 1200 900 windowfocus --sync " + id));

    // Maximised: 1200 x 900 less the title bar, in 2400 real pixels across. On a loaded machine
    // Weston now and then misses the key: a press that brings no configure at all is sent again
    // (one that arrived brings a configure, whatever its size, and a second would undo it).
    const size_t configures = Count(Log(), ".configure(");
    ASSERT_TRUE(Xdo("key super+shift+m"));
    if (!WaitFor(".configure(", configures + 1, 15)) {
        ASSERT_TRUE(Xdo("key super+shift+m"));
    }
    ASSERT_TRUE(WaitFor("create_buffer(new id wl_buffer", 1)) << Log();
    const size_t before = Count(Log(), ".commit()");
    ASSERT_TRUE(WaitFor(".configure(1200, 900, ", 1, 30)) << "not maximised";
    EXPECT_TRUE(WaitFor(", 0, 2400, ", 1, 30)) << "no frame 2400 real pixels wide";
    ASSERT_TRUE(WaitFor(".commit()", before + 30)) << "no frames after the resize";
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    const double playing = Brightness("resized");
    KeepShot("resized", "game-wayland-resized.png");

    // H shows the ten best games over the game, which it darkens.
    ASSERT_TRUE(Xdo("key h"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double table = Brightness("table");
    KeepShot("table", "game-wayland-hiscores.png");
    EXPECT_LT(table * 1.5, playing) << "the key did not show the table";

    // Any click closes it: the game is as bright as before.
    ASSERT_TRUE(Xdo("mousemove 1200 1000 click 1"));
    std::this_thread::sleep_for(std::chrono::milliseconds(1500));
    const double after = Brightness("closed");
    EXPECT_GT(after, table * 1.5) << "the click did not close the table";
    EXPECT_EQ(EndGame(), 0);
    EXPECT_EQ(Log().find("AddressSanitizer"), std::string::npos);
}

}  // namespace
