// game_quiet.cpp -- a computer without a sound card, and an X server without an extension SDL
// asks for: the real game starts and says one line of its own on standard error, where the
// sound and X libraries would print a screenful.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <unistd.h>

#include "e2e/install_support.h"
#include "support/XServer.h"

namespace fs = std::filesystem;
using install::Env;

namespace {

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

TEST(GameQuiet, NoSoundDeviceAndNoRandrSayOneLine)
{
    install::TempDir tmp;
    std::string why;
    const std::string game = install::MakeGameFolder(tmp.path, 640, 480, &why);
    if (game.empty()) GTEST_SKIP() << why;
    std::string name;
    pid_t server = xtest::StartXServer(
        {"Xvfb", "-screen", "0", "1024x768x24", "-nolisten", "tcp", "-noreset", "-extension", "RANDR"}, &name);
    ASSERT_NE(server, 0) << "no X server without RANDR";

    // OpenAL Soft through ALSA, whose only card is one that no computer has: every machine, one
    // with a sound card too, looks like a computer without one.
    install::WriteFile(tmp.path + "/asound.conf",
                       "pcm.!default { type hw card 77 }\nctl.!default { type hw card 77 }\n");
    Env env{{"DISPLAY=" + name, "SDL_VIDEODRIVER=x11", "ALSOFT_DRIVERS=alsa",
             "ALSA_CONFIG_PATH=" + tmp.path + "/asound.conf", "ASAN_OPTIONS=detect_leaks=0"},
            {"ALSOFT_LOGLEVEL", "ALSOFT_CONF", "WAYLAND_DISPLAY"}};
    const std::string log = tmp.path + "/game.log";
    pid_t pid = install::Spawn({game}, env, tmp.path, log);

    // The game runs: its window shows; then the window manager's close request ends it.
    Display* display = XOpenDisplay(name.c_str());
    ASSERT_NE(display, nullptr);
    unsigned long window = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    int code = -1;
    while (window == 0 && std::chrono::steady_clock::now() < end) {
        std::string out;
        Env x{{"DISPLAY=" + name}, {}};
        if (install::RunProgram(
                {"xdotool", "search", "--onlyvisible", "--pid", std::to_string(pid), "--name", "^Quillmoor$"}, x, &out,
                20) == 0)
            window = std::strtoul(out.c_str(), nullptr, 10);
        if (window == 0 && install::WaitChild(pid, 0.1, &code)) {
            pid = 0;
            break;
        }
    }
    ASSERT_NE(window, 0ul) << "no game window (exit " << code << "): " << install::ReadFile(log);
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    xtest::SendCloseRequest(display, window);
    EXPECT_TRUE(install::WaitChild(pid, 30, &code));
    EXPECT_EQ(code, 0);
    XCloseDisplay(display);
    xtest::EndProcess(server);

    const std::vector<std::string> lines = Lines(install::ReadFile(log));
    ASSERT_EQ(lines.size(), 1u) << install::ReadFile(log);
    EXPECT_EQ(lines[0], "Quillmoor: no sound device could be opened; the game plays without sound");
}

}  // namespace
