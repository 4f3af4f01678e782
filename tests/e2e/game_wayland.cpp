// game_wayland.cpp -- the real game under Wayland, as SDL chooses it on a Wayland desktop: a
// Weston compositor of the test's own (its X11 back end on a private virtual X server; SDL 2.26
// cannot start on Weston's headless back end, which has no seat) at an output scale of 2, as a
// HiDPI desktop has. The game's window carries the application id and draws at its real size.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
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

TEST(GameWayland, RunsUnderWestonWithTheApplicationIdAtTheRealPixelSize)
{
    if (!OnPath("weston") || !OnPath("Xvfb")) GTEST_SKIP() << "needs weston and Xvfb";

    install::TempDir tmp;
    std::string why;
    const std::string game = install::MakeGameFolder(tmp.path, 640, 480, &why);
    if (game.empty()) GTEST_SKIP() << why;
    std::string name;
    pid_t server = xtest::StartXServer({"Xvfb", "-screen", "0", "2560x2048x24", "-nolisten", "tcp", "-noreset"}, &name);
    ASSERT_NE(server, 0);
    const std::string runtime = tmp.path + "/runtime";
    fs::create_directories(runtime);
    fs::permissions(runtime, fs::perms::owner_all);
    // An output of 2400 x 1800 pixels at scale 2: 1200 x 900 in the desktop's units.
    pid_t weston = install::Spawn({"weston", "--backend=x11-backend.so", "--use-pixman", "--socket=quill-test",
                                   "--idle-time=0", "--width=2400", "--height=1800", "--scale=2"},
                                  Env{{"DISPLAY=" + name, "XDG_RUNTIME_DIR=" + runtime}, {"WAYLAND_DISPLAY"}}, "",
                                  tmp.path + "/weston.log");
    for (int i = 0; i < 200 && !fs::exists(runtime + "/quill-test"); i++)
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    ASSERT_TRUE(fs::exists(runtime + "/quill-test")) << install::ReadFile(tmp.path + "/weston.log");

    // libwayland's own protocol log tells what the game asked of the compositor.
    Env env{{"WAYLAND_DISPLAY=quill-test", "XDG_RUNTIME_DIR=" + runtime, "SDL_VIDEODRIVER=wayland",
             "WAYLAND_DEBUG=client", "ALSOFT_DRIVERS=null", "ASAN_OPTIONS=detect_leaks=0"},
            {"DISPLAY"}};
    const std::string log = tmp.path + "/game.log";
    pid_t pid = install::Spawn({game}, env, tmp.path, log);

    // Frames follow one another: the surface is committed again and again (past the fade-in).
    std::string text;
    int code = -1;
    bool ended = false;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (std::chrono::steady_clock::now() < end) {
        text = install::ReadFile(log);
        if (Count(text, "create_buffer(") >= 2 && Count(text, ".commit()") >= 150) break;
        if (install::WaitChild(pid, 0.2, &code)) {
            ended = true;
            break;
        }
    }
    std::string shots = std::string(QUILL_BINARY_DIR) + "/shots";
    fs::create_directories(shots);
    install::RunProgram(
        {"import", "-window", "root", "-depth", "8", "-resize", "50%", shots + "/game-wayland-scale2.png"},
        Env{{"DISPLAY=" + name}, {}}, nullptr, 30);
    if (!ended) {
        // SIGTERM, as a session's end sends it, ends the game as the close box does.
        kill(pid, SIGTERM);
        ended = install::WaitChild(pid, 30, &code);
        if (!ended) install::EndChild(pid);
    }
    install::EndChild(weston);
    xtest::EndProcess(server);
    text = install::ReadFile(log);

    ASSERT_TRUE(ended);
    EXPECT_EQ(code, 0) << text.substr(text.size() > 4000 ? text.size() - 4000 : 0);
    EXPECT_EQ(text.find("AddressSanitizer"), std::string::npos);
    EXPECT_NE(text.find(std::string("set_app_id(\"") + QUILL_APPLICATION_ID + "\")"), std::string::npos)
        << "the window does not carry the application id";
    EXPECT_GE(Count(text, ".commit()"), 150u) << "the game drew too few frames";
    // A client area of 640 x 480 in the desktop's units, drawn in 1280 x 960 real pixels.
    EXPECT_NE(text.find("set_buffer_scale(2)"), std::string::npos);
    EXPECT_NE(text.find(", 1280, 960, 5120, "), std::string::npos) << "no frame at the real pixel size";
}

}  // namespace
