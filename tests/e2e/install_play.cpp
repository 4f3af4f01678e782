// install_play.cpp -- a player's first and second game from an installed copy: the
// launcher, the real setup dialog pressed with xdotool on a virtual X server of its own, and
// the real game window.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e/install_support.h"

using namespace install;

namespace {

// The dialog's size in its own units, and a point inside its OK button.
const double kDialogW = 208, kDialogH = 86;
const double kOkX = 155 + 25, kOkY = 15 + 7;

// 640 x 480, in a window, bump mapping, 32 bits: OK after unchecking full screen.
const std::string kWindowedSettings("\x80\x02\0\0\xe0\x01\0\0\x00\x01\0\0\x20\0\0\0", 16);

void Sleep(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        if (!line.empty()) lines.push_back(line);
    return lines;
}

// The visible windows of process pid whose title matches the regular expression.
std::vector<std::string> WindowsOf(pid_t pid, const std::string& title)
{
    std::string out;
    if (RunProgram({"xdotool", "search", "--all", "--onlyvisible", "--pid", std::to_string(pid), "--name", title}, {},
                   &out, 20) != 0)
        return {};
    return Lines(out);
}

std::string WaitWindow(pid_t pid, const std::string& title, double seconds)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        std::vector<std::string> found = WindowsOf(pid, title);
        if (!found.empty()) return found.front();
        if (kill(pid, 0) != 0) return "";
        Sleep(100);
    }
    return "";
}

bool WindowSize(const std::string& window, int* w, int* h)
{
    std::string out;
    if (RunProgram({"xdotool", "getwindowgeometry", window}, {}, &out, 20) != 0) return false;
    size_t at = out.find("Geometry: ");
    return at != std::string::npos && std::sscanf(out.c_str() + at, "Geometry: %dx%d", w, h) == 2;
}

// Clicks the dialog at a point given in its own units, with the window raised first: other
// tests share the virtual screen.
bool ClickDialog(const std::string& window, double ux, double uy)
{
    int w = 0, h = 0;
    if (!WindowSize(window, &w, &h)) return false;
    int x = int(ux / kDialogW * w), y = int(uy / kDialogH * h);
    return RunProgram({"xdotool", "windowraise", window, "mousemove", "--window", window, std::to_string(x),
                       std::to_string(y), "click", "1"},
                      {}, nullptr, 20) == 0;
}

// The installed game running as one of our descendants, with its window shown.
pid_t WaitGame(const std::string& exe, double seconds, std::string* window)
{
    auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
    while (std::chrono::steady_clock::now() < end) {
        for (pid_t pid : ChildrenRunning(exe)) {
            std::vector<std::string> found = WindowsOf(pid, "^Quillmoor$");
            if (!found.empty()) {
                *window = found.front();
                return pid;
            }
        }
        Sleep(200);
    }
    return 0;
}

class InstalledGame : public ::testing::Test {
protected:
    void SetUp() override
    {
        for (const char* program : {"Quillmoor", "videosetup"}) {
            if (access((std::string(QUILL_GAME_DIR) + "/" + program).c_str(), X_OK) != 0)
                GTEST_SKIP() << program << " is not built into " << QUILL_GAME_DIR;
        }
        if (!IsDirectory(std::string(QUILL_GAME_DIR) + "/Tex"))
            GTEST_SKIP() << "the game's data is not generated into " << QUILL_GAME_DIR;
        if (!LayoutIsRelative()) GTEST_SKIP() << "install folders are configured as absolute paths";
        // A display of its own: other tests open dialogs titled "Video setup" and game windows
        // at the same time, and keyboard focus is one per display.
        BecomeSubreaper();
        xServer = StartPrivateX();
        ASSERT_NE(xServer, 0) << "the test's own virtual X server (Xvfb) did not start";
        prefix = tmp.path + "/prefix";
        std::string log;
        ASSERT_EQ(InstallInto(prefix, &log), 0) << log;
        launcher = prefix + "/" + InstallLayout().bindir + "/quillmoor";
        game = RealPath(prefix + "/" + InstallLayout().programdir + "/Quillmoor");
        ASSERT_NE(game, "");
        folder = tmp.path + "/data/quillmoor";

        // The toolkit, fontconfig and the GL driver keep allocations to the end of the
        // process; the sanitizer's leak report would turn that into a failed exit.
        env.set = {"XDG_DATA_HOME=" + tmp.path + "/data",
                   "HOME=" + tmp.path,
                   "SDL_VIDEODRIVER=x11",
                   "SDL_AUDIODRIVER=dummy",
                   "ALSOFT_DRIVERS=null",
                   "ASAN_OPTIONS=detect_leaks=0"};
    }

    void TearDown() override
    {
        EndChild(dialog);
        for (pid_t pid : ChildrenRunning(game)) EndChild(pid);
        EndChild(xServer);
    }

    // Starts the launcher and waits for the dialog's window.
    std::string OpenDialog(const char* logName)
    {
        dialogLog = tmp.path + "/" + logName;
        dialog = Spawn({launcher}, env, tmp.path, dialogLog);
        std::string window = WaitWindow(dialog, "^Video setup$", 60);
        // The window is mapped; give the toolkit a moment to lay it out before clicking.
        if (!window.empty()) Sleep(500);
        return window;
    }

    // Answers the dialog from the keyboard as a player would: the focus starts on the
    // full-screen box (space toggles it), two tabs lead to OK, Return presses it. Should the
    // keys go astray on the shared screen, OK is clicked instead. Returns the dialog's exit
    // code, -1 when it did not end.
    int AnswerDialog(const std::string& window, bool toggleFullScreen)
    {
        std::vector<std::string> keys = {"xdotool", "windowfocus", "--sync", window, "key"};
        if (toggleFullScreen) keys.push_back("space");
        keys.insert(keys.end(), {"Tab", "Tab", "Return"});
        RunProgram(keys, {}, nullptr, 20);
        for (int attempt = 0; attempt < 4; ++attempt) {
            int code = 0;
            if (WaitChild(dialog, 10, &code)) {
                dialog = 0;
                return code;
            }
            ClickDialog(window, kOkX, kOkY);
        }
        return -1;
    }

    TempDir tmp;
    std::string prefix, launcher, game, folder, dialogLog;
    Env env;
    pid_t dialog = 0;
    pid_t xServer = 0;
};

TEST_F(InstalledGame, FirstRunPlaysAndSecondRunKeepsTheSettings)
{
    // First run: an empty data home, the player unchecks full screen and presses OK.
    std::string window = OpenDialog("first.log");
    ASSERT_NE(window, "") << "no setup dialog; the launcher said: " << ReadFile(dialogLog);
    EXPECT_EQ(LinkTarget(folder + "/videosetup"), RealPath(prefix + "/" + InstallLayout().programdir + "/videosetup"));
    EXPECT_FALSE(Exists(folder + "/video.qm"));
    ASSERT_EQ(AnswerDialog(window, true), 0) << ReadFile(dialogLog);

    ASSERT_TRUE(IsRegularFile(folder + "/video.qm"));
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kWindowedSettings);
    std::string gameWindow;
    pid_t gamePid = WaitGame(game, 120, &gameWindow);
    ASSERT_NE(gamePid, 0) << "the installed game showed no window; the launcher said: " << ReadFile(dialogLog);
    int w = 0, h = 0;
    ASSERT_TRUE(WindowSize(gameWindow, &w, &h));
    EXPECT_EQ(w, 640);
    EXPECT_EQ(h, 480);
    EndChild(gamePid);

    // Second run: the settings from the first are still the player's own file, untouched,
    // while the dialog (which always starts from its defaults) is open.
    struct stat before {};
    ASSERT_EQ(lstat((folder + "/video.qm").c_str(), &before), 0);
    window = OpenDialog("second.log");
    ASSERT_NE(window, "") << "no setup dialog on the second run: " << ReadFile(dialogLog);
    struct stat after {};
    ASSERT_EQ(lstat((folder + "/video.qm").c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kWindowedSettings);

    // The same choice once more, and the game once more.
    ASSERT_EQ(AnswerDialog(window, true), 0) << ReadFile(dialogLog);
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kWindowedSettings);
    gamePid = WaitGame(game, 120, &gameWindow);
    ASSERT_NE(gamePid, 0) << "no game window on the second run: " << ReadFile(dialogLog);
    EndChild(gamePid);
}

}  // namespace
