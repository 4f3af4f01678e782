// install_play.cpp -- a player's first and second game from an installed copy: the
// launcher, the real setup dialog pressed with xdotool on a virtual X server of its own, and
// the real game window.
#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

#include "e2e/install_support.h"
#include "support/Processes.h"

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

// The class of a window (the second string of WM_CLASS), "" when it has none.
std::string WindowClass(const std::string& window)
{
    std::string out;
    if (RunProgram({"xprop", "-id", window, "WM_CLASS"}, {}, &out, 20) != 0) return "";
    // WM_CLASS(STRING) = "instance", "class"
    size_t comma = out.find("\", \"");
    if (comma == std::string::npos) return "";
    size_t end = out.find('"', comma + 4);
    return end == std::string::npos ? "" : out.substr(comma + 4, end - comma - 4);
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
        dialogProgram = RealPath(prefix + "/" + InstallLayout().programdir + "/videosetup");
        ASSERT_NE(dialogProgram, "");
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
        EndChild(launched);
        for (pid_t pid : ChildrenRunning(game)) EndChild(pid);
        for (pid_t pid : ChildrenRunning(dialogProgram)) EndChild(pid);
        EndChild(xServer);
    }

    // The dialog's window, shown by the installed dialog running as one of our descendants
    // (the launcher's child); "" when none showed within the time.
    std::string WaitDialog(double seconds)
    {
        auto end = std::chrono::steady_clock::now() + std::chrono::duration<double>(seconds);
        while (std::chrono::steady_clock::now() < end) {
            for (pid_t pid : ChildrenRunning(dialogProgram)) {
                std::vector<std::string> found = WindowsOf(pid, "^Video setup$");
                if (!found.empty()) return found.front();
            }
            if (kill(launched, 0) != 0) return "";
            Sleep(100);
        }
        return "";
    }

    // Starts the launcher (with `args`) and waits for the dialog's window.
    std::string OpenDialog(const char* logName, const std::vector<std::string>& args = {})
    {
        dialogLog = tmp.path + "/" + logName;
        std::vector<std::string> argv = {launcher};
        argv.insert(argv.end(), args.begin(), args.end());
        launched = Spawn(argv, env, tmp.path, dialogLog);
        std::string window = WaitDialog(60);
        // The window is mapped; give the toolkit a moment to lay it out before clicking.
        if (!window.empty()) Sleep(500);
        return window;
    }

    // Answers the dialog from the keyboard as a player would: the focus starts on the
    // full-screen box (space toggles it), three tabs lead to the resolution list (where `pick`
    // is typed), two tabs or one back lead to OK, Return presses it. Should the keys go astray
    // on the shared screen, OK is clicked instead. true once the dialog's window has gone (the
    // game then takes the dialog's place).
    bool AnswerDialog(const std::string& window, bool toggleFullScreen, const std::vector<std::string>& pick = {})
    {
        std::vector<std::string> keys = {"xdotool", "windowfocus", "--sync", window, "key", "--delay", "30"};
        if (toggleFullScreen) keys.push_back("space");
        if (!pick.empty()) {
            keys.insert(keys.end(), {"Tab", "Tab", "Tab"});
            keys.insert(keys.end(), pick.begin(), pick.end());
            keys.insert(keys.end(), {"shift+Tab", "Return"});
        } else {
            keys.insert(keys.end(), {"Tab", "Tab", "Return"});
        }
        RunProgram(keys, {}, nullptr, 20);
        for (int attempt = 0; attempt < 4; ++attempt) {
            for (int i = 0; i < 100; i++) {
                if (WaitDialog(0).empty()) return true;
                Sleep(100);
            }
            ClickDialog(window, kOkX, kOkY);
        }
        return false;
    }

    // After the dialog: the game shows its window as the launcher's own child, and closing it
    // ends the launcher with 0. false when it did not show.
    bool GameAfterTheDialogEndsTheLauncher(const char* when)
    {
        std::string gameWindow;
        pid_t gamePid = WaitGame(game, 120, &gameWindow);
        EXPECT_NE(gamePid, 0) << "no game window " << when << "; the launcher said: " << ReadFile(dialogLog);
        if (!gamePid) return false;
        EXPECT_EQ(proctree::ParentOf(gamePid), launched) << "the game stays the launcher's child " << when;
        int w = 0, h = 0;
        EXPECT_TRUE(WindowSize(gameWindow, &w, &h));
        EXPECT_EQ(w, 640);
        EXPECT_EQ(h, 480);
        EXPECT_EQ(WindowClass(gameWindow), QUILL_APP_ID);
        kill(gamePid, SIGTERM);  // the game ends as its close box ends it, and its launcher with it
        int code = -1;
        EXPECT_TRUE(WaitChild(launched, 30, &code)) << "the launcher did not end with its game " << when;
        EXPECT_EQ(code, 0) << ReadFile(dialogLog);
        launched = 0;
        return true;
    }

    TempDir tmp;
    std::string prefix, launcher, game, dialogProgram, folder, dialogLog;
    Env env;
    pid_t launched = 0;  // the launcher
    pid_t xServer = 0;
};

TEST_F(InstalledGame, FirstRunPlaysAndSecondRunKeepsTheSettings)
{
    // First run: an empty data home, the player unchecks full screen, picks 640x480 (the list's
    // last entries are the classic three) and presses OK.
    std::string window = OpenDialog("first.log");
    ASSERT_NE(window, "") << "no setup dialog; the launcher said: " << ReadFile(dialogLog);
    // Docks tie the dialog to the menu entry by its class.
    EXPECT_EQ(WindowClass(window), QUILL_APP_ID);
    EXPECT_EQ(LinkTarget(folder + "/videosetup"), RealPath(prefix + "/" + InstallLayout().programdir + "/videosetup"));
    EXPECT_FALSE(Exists(folder + "/video.qm"));
    ASSERT_TRUE(AnswerDialog(window, true, {"End", "Up", "Up"})) << ReadFile(dialogLog);

    ASSERT_TRUE(IsRegularFile(folder + "/video.qm"));
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kWindowedSettings);
    ASSERT_TRUE(GameAfterTheDialogEndsTheLauncher("after the dialog"));

    // Second run: straight into the game, with the player's own settings untouched.
    struct stat before {};
    ASSERT_EQ(lstat((folder + "/video.qm").c_str(), &before), 0);
    dialogLog = tmp.path + "/second.log";
    launched = Spawn({launcher}, env, tmp.path, dialogLog);
    std::string gameWindow;
    pid_t gamePid = WaitGame(game, 120, &gameWindow);
    ASSERT_NE(gamePid, 0) << "no game window on the second run: " << ReadFile(dialogLog);
    EXPECT_EQ(proctree::ParentOf(gamePid), launched) << "the launcher runs the game as its own child";
    EXPECT_TRUE(WindowsOf(gamePid, "^Video setup$").empty());
    struct stat after {};
    ASSERT_EQ(lstat((folder + "/video.qm").c_str(), &after), 0);
    EXPECT_TRUE(S_ISREG(after.st_mode));
    EXPECT_EQ(after.st_ino, before.st_ino);
    EXPECT_EQ(after.st_mtim.tv_sec, before.st_mtim.tv_sec);
    EXPECT_EQ(after.st_mtim.tv_nsec, before.st_mtim.tv_nsec);
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kWindowedSettings);
    // A termination request to the launcher (a session ending) ends the game as its close box does.
    kill(launched, SIGTERM);
    int code = -1;
    EXPECT_TRUE(WaitChild(launched, 30, &code)) << "the launcher did not end with its game";
    EXPECT_EQ(code, 0) << ReadFile(dialogLog);
    EXPECT_NE(kill(gamePid, 0), 0) << "the game outlived its launcher";
    EndChild(gamePid);

    // --setup (the menu's "Video setup"): the dialog, which starts from the settings in use; OK
    // at once keeps them, and the game comes once more.
    window = OpenDialog("setup.log", {"--setup"});
    ASSERT_NE(window, "") << "no setup dialog for --setup: " << ReadFile(dialogLog);
    ASSERT_TRUE(AnswerDialog(window, false)) << ReadFile(dialogLog);
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kWindowedSettings);
    GameAfterTheDialogEndsTheLauncher("after --setup");
}

}  // namespace

namespace {

// A launch from the menu has no terminal: a refusal of the launcher shows the real dialog
// program's box, titled "Quillmoor", as well as its line on standard error.
TEST_F(InstalledGame, ARefusalIsShownInABox)
{
    Env refused = env;
    refused.set.erase(std::remove_if(refused.set.begin(), refused.set.end(),
                                     [](const std::string& e) {
                                         return e.rfind("XDG_DATA_HOME=", 0) == 0 || e.rfind("HOME=", 0) == 0;
                                     }),
                      refused.set.end());
    refused.unset = {"XDG_DATA_HOME"};
    refused.set.push_back("HOME=relative-home");
    dialogLog = tmp.path + "/refused.log";
    pid_t launched = Spawn({launcher}, refused, tmp.path, dialogLog);
    std::string box;
    auto end = std::chrono::steady_clock::now() + std::chrono::seconds(60);
    while (box.empty() && std::chrono::steady_clock::now() < end) {
        std::string out;
        if (RunProgram({"xdotool", "search", "--onlyvisible", "--name", "^Quillmoor$"}, {}, &out, 20) == 0)
            box = Lines(out).empty() ? "" : Lines(out).front();
        int code;
        if (box.empty() && WaitChild(launched, 0.1, &code))
            FAIL() << "the launcher ended with " << code << " without a box: " << ReadFile(dialogLog);
    }
    ASSERT_NE(box, "") << "no box; the launcher said: " << ReadFile(dialogLog);
    EXPECT_EQ(WindowClass(box), QUILL_APP_ID);
    Sleep(500);
    std::string shots = std::string(QUILL_BINARY_DIR) + "/shots";
    RunProgram({"mkdir", "-p", shots}, {}, nullptr, 20);
    RunProgram({"import", "-window", box, "-depth", "8", shots + "/launcher-refusal-box.png"}, {}, nullptr, 30);

    int code = -1;
    for (int attempt = 0; attempt < 5 && code < 0; attempt++) {
        RunProgram({"xdotool", "windowfocus", "--sync", box, "key", "Return"}, {}, nullptr, 20);
        if (!WaitChild(launched, 5, &code)) code = -1;
    }
    EXPECT_EQ(code, 1) << ReadFile(dialogLog);
    EXPECT_NE(ReadFile(dialogLog).find("quillmoor: HOME is not an absolute path (relative-home)"), std::string::npos)
        << ReadFile(dialogLog);
    EXPECT_FALSE(Exists(tmp.path + "/relative-home"));
}

// The dialog program's message mode, as the launcher calls it: without a display it ends at
// once (the launcher has written its line); it takes no other arguments.
TEST_F(InstalledGame, TheDialogsMessageModeWithoutADisplayAndWithWrongArguments)
{
    std::string setup = prefix + "/" + InstallLayout().programdir + "/videosetup";
    Env noDisplay = env;
    noDisplay.unset = {"DISPLAY", "WAYLAND_DISPLAY"};
    std::string out;
    EXPECT_EQ(RunProgram({setup, "--message", "a reason"}, noDisplay, &out, 60), 1) << out;
    EXPECT_EQ(out, "");
    for (const std::vector<std::string>& wrong :
         std::vector<std::vector<std::string>>{{setup, "--message"}, {setup, "--bogus"}, {setup, "-x", "y"}}) {
        EXPECT_EQ(RunProgram(wrong, noDisplay, &out, 60), 2) << wrong.back();
        EXPECT_NE(out.find("usage: videosetup"), std::string::npos) << out;
    }
}

}  // namespace
