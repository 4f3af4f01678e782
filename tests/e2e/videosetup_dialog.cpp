// videosetup_dialog.cpp -- the real setup dialog under the X server, driven from the
// keyboard with xdotool, in a scratch game folder whose `Quillmoor` is a script that
// records that it was started and the settings file it found.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include "core/AppId.h"
#include "core/Files.h"
#include "support/XServer.h"

#ifdef QUILL_HAVE_ATSPI
#include <atspi/atspi.h>
#endif

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;
using Bytes = std::vector<unsigned char>;

// Full screen at the desktop's own resolution, bump mapping, 32 bits: OK from a first start.
static const Bytes DEFAULT_RECORD = {0, 0, 0, 0, 0, 0, 0, 0, 1, 1, 0, 0, 32, 0, 0, 0};

static Bytes Record(int width, int height, int fullScreen, int bump, int colorBits)
{
    Bytes b(16, 0);
    for (int i = 0; i < 4; i++) {
        b[i] = (unsigned char)(width >> (8 * i));
        b[4 + i] = (unsigned char)(height >> (8 * i));
        b[12 + i] = (unsigned char)(colorBits >> (8 * i));
    }
    b[8] = (unsigned char)fullScreen;
    b[9] = (unsigned char)bump;
    return b;
}

static Bytes ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

static std::string ReadText(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// Runs a helper program to its end and returns its standard output; *status gets its exit
// status (-1 when it did not exit normally).
static std::string RunHelper(const std::vector<std::string>& args, int* status)
{
    int out[2];
    if (pipe(out) != 0) return "";
    pid_t pid = fork();
    if (pid == 0) {
        dup2(out[1], 1);
        close(out[0]);
        close(out[1]);
        std::vector<char*> argv;
        for (const std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
        argv.push_back(nullptr);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(out[1]);
    std::string text;
    char buffer[256];
    ssize_t n;
    while ((n = read(out[0], buffer, sizeof buffer)) > 0 || (n < 0 && errno == EINTR))
        if (n > 0) text.append(buffer, (size_t)n);
    close(out[0]);
    int st = 0;
    while (waitpid(pid, &st, 0) < 0 && errno == EINTR) {
    }
    *status = WIFEXITED(st) ? WEXITSTATUS(st) : -1;
    return text;
}

class VideoSetupDialog : public ::testing::Test {
protected:
    void SetUp() override
    {
        // A display of its own, as a desktop of 1280 x 1024 whose monitor also shows the classic
        // three modes: the dialog's full-screen list is the desktop's own, 640x480, 800x600 and
        // 1024x768; its window list 1280x1024, 1280x960, 1280x800, 1280x720, 1152x864 and the
        // classic three.
        server = std::make_unique<xtest::ScopedXvfb>(std::vector<std::string>{}, "1280x1024x24");
        ASSERT_TRUE(server->ok()) << "Xvfb did not start";
        ASSERT_TRUE(xtest::AddModes(server->name, {{1024, 768}, {800, 600}, {640, 480}})) << "needs xrandr";
        char name[] = "/tmp/videosetup-e2e-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }

    void TearDown() override
    {
        if (pid > 0) {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
        if (display) XCloseDisplay(display);
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }

    std::string Path(const char* name) const { return dir + "/" + name; }

    // The stand-in game: notes its arguments and folder, and copies the settings file it
    // finds, so a test sees what the game would have read.
    void MakeFakeGame()
    {
        std::string game = Path("Quillmoor");
        std::ofstream script(game);
        script << "#!/bin/sh\n"
                  "cp video.qm seen.qm\n"
                  "echo \"$# $(pwd)\" > started.tmp && mv started.tmp started\n";
        script.close();
        fs::permissions(game, fs::perms::owner_all);
    }

    // Starts the dialog in the scratch folder and waits for its window, titled as `title` (a
    // regular expression), to show.
    void StartDialog(const char* title = "^Video setup$")
    {
        pid = fork();
        if (pid == 0) {
            if (chdir(dir.c_str()) != 0) _exit(126);
            int err = open("stderr.txt", O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (err >= 0) dup2(err, 2);
            if (asUser >= 0) {
                if (setgid((gid_t)asUser) != 0 || setuid((uid_t)asUser) != 0) _exit(125);
                setenv("HOME", "/nonexistent", 1);
            }
            if (!accessible) setenv("NO_AT_BRIDGE", "1", 1);
            setenv("GDK_BACKEND", "x11", 1);
            execl(VIDEOSETUP_PROGRAM, "videosetup", (char*)nullptr);
            _exit(127);
        }
        ASSERT_GT(pid, 0);
        window = FindWindow(title);
        ASSERT_NE(window, 0ul) << "the dialog's window did not show";
    }

    // The visible window of the dialog's process with this title, 0 when none shows in time.
    // xdotool's search may answer with a window of the process that does not (or no longer)
    // carry the title, so every answer is checked against the window's own name.
    unsigned long FindWindow(const char* title)
    {
        const std::string name = std::string(title).substr(1, std::strlen(title) - 2);  // without ^ and $
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (std::chrono::steady_clock::now() < end) {
            int status;
            // Every window of the process, each name compared below: xdotool's expression does not
            // match every character of a title in another language.
            std::string out = RunHelper(
                {"timeout", "5", "xdotool", "search", "--sync", "--onlyvisible", "--pid", std::to_string(pid)},
                &status);
            size_t at = 0;
            while (status == 0 && at < out.size()) {
                size_t eol = out.find('\n', at);
                const std::string id = out.substr(at, eol == std::string::npos ? std::string::npos : eol - at);
                at = eol == std::string::npos ? out.size() : eol + 1;
                if (id.empty()) continue;
                int st;
                std::string shown = RunHelper({"xdotool", "getwindowname", id}, &st);
                if (st == 0 && shown == name + "\n") return std::stoul(id);
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        return 0;
    }

    // Clicks the dialog at a point given in dialog units: the dialog is 208 x 86 units
    // whatever the font, so a point scales with the window's size.
    void Click(unsigned long target, double ux, double uy)
    {
        int status, w = 0, h = 0;
        std::string out = RunHelper({"xdotool", "getwindowgeometry", std::to_string(target)}, &status);
        size_t at = out.find("Geometry: ");
        ASSERT_NE(at, std::string::npos) << out;
        ASSERT_EQ(std::sscanf(out.c_str() + at, "Geometry: %dx%d", &w, &h), 2) << out;
        RunHelper({"xdotool", "windowraise", std::to_string(target), "mousemove", "--sync", "--window",
                   std::to_string(target), std::to_string(int(ux / 208 * w)), std::to_string(int(uy / 86 * h)), "click",
                   "1"},
                  &status);
        ASSERT_EQ(status, 0);
    }

    // Presses keys in a window, giving it the keyboard focus first. "click:OK",
    // "click:Cancel" and "click:Good" click the button or the colour list's first row.
    void Keys(unsigned long target, const std::vector<std::string>& keys)
    {
        int status;
        RunHelper({"xdotool", "windowfocus", "--sync", std::to_string(target)}, &status);
        ASSERT_EQ(status, 0);
        for (const std::string& key : keys) {
            if (key == "click:OK") {
                ASSERT_NO_FATAL_FAILURE(Click(target, 180, 22));
                continue;
            }
            if (key == "click:Cancel") {
                ASSERT_NO_FATAL_FAILURE(Click(target, 180, 41));
                continue;
            }
            if (key == "click:Good") {
                ASSERT_NO_FATAL_FAILURE(Click(target, 40, 65));
                continue;
            }
            RunHelper({"xdotool", "windowfocus", "--sync", std::to_string(target), "key", "--delay", "30", key},
                      &status);
            ASSERT_EQ(status, 0) << key;
        }
    }

    // What the close box does: the window manager's request to close the window.
    void CloseBox(unsigned long target)
    {
        if (!display) display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        xtest::SendCloseRequest(display, target);
    }

    // Waits for the dialog to end; returns its exit code, or -1 if it is still running
    // after the time limit (it is then killed).
    int WaitForExit()
    {
        int status = 0;
        for (int i = 0; i < 2000; i++) {
            pid_t done = waitpid(pid, &status, WNOHANG);
            if (done == pid) {
                pid = -1;
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        kill(pid, SIGKILL);
        waitpid(pid, nullptr, 0);
        pid = -1;
        return -1;
    }

    // The game was started by the dialog: waits for the stand-in's note. The dialog has
    // exited by then, so a game it started is already running; a second is ample for a
    // started stand-in to write its note, and the time a test waits when none was started.
    bool GameStarted(int waitMs = 10000)
    {
        for (int i = 0; i < waitMs / 10 && !fs::exists(Path("started")); i++)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        return fs::exists(Path("started"));
    }

    std::unique_ptr<xtest::ScopedXvfb> server;
    std::string dir;
    pid_t pid = -1;
    int asUser = -1;          // the user id the dialog runs as, -1 for this process's own
    bool accessible = false;  // the dialog speaks to assistive technology (the bus of this process)
    unsigned long window = 0;
    Display* display = nullptr;
};

// Keys pressed from the opening state (focus on the full-screen box; the tab order is
// full screen, Cancel, OK, the resolution list, the colour list, bump mapping), each
// ending on OK, and the record that must be written; saved, when not empty, is the settings
// file the dialog finds.
struct OkCase {
    const char* name;
    std::vector<std::string> keys;
    Bytes expected;
    Bytes saved = {};
};

static const std::vector<OkCase> okCases = {
    {"OK untouched, by Enter", {"Tab", "Tab", "Return"}, DEFAULT_RECORD},
    {"OK by the space bar", {"Tab", "Tab", "space"}, DEFAULT_RECORD},
    {"OK by the mouse", {"click:OK"}, DEFAULT_RECORD},
    {"640x480 Good (16-bit), OK by the mouse",
     {"Tab", "Tab", "Tab", "Down", "click:Good", "click:OK"},
     Record(640, 480, 1, 1, 16)},
    // A window starts at the largest size that fits the desktop.
    {"full screen off", {"space", "Tab", "Tab", "Return"}, Record(1280, 1024, 0, 1, 32)},
    {"800x600", {"Tab", "Tab", "Tab", "Down", "Down", "shift+Tab", "Return"}, Record(800, 600, 1, 1, 32)},
    {"1024x768 Good (16-bit)",
     {"Tab", "Tab", "Tab", "Down", "Down", "Down", "Tab", "Up", "shift+Tab", "shift+Tab", "Return"},
     Record(1024, 768, 1, 1, 16)},
    {"16-bit forgotten by unchecking and checking",
     {"Tab", "Tab", "Tab", "Down", "Tab", "Up", "shift+Tab", "shift+Tab", "shift+Tab", "shift+Tab", "space", "space",
      "Tab", "Tab", "Return"},
     Record(640, 480, 1, 1, 32)},
    // Windowed, the colour list is disabled and Tab passes it by, to bump mapping.
    {"windowed without bump mapping",
     {"space", "Tab", "Tab", "Tab", "Tab", "space", "shift+Tab", "shift+Tab", "Return"},
     Record(1280, 1024, 0, 0, 32)},
    {"a smaller window",
     {"space", "Tab", "Tab", "Tab", "Down", "Down", "shift+Tab", "Return"},
     Record(1280, 800, 0, 1, 32)},
    // Escape does nothing; Enter on the check box neither toggles it nor ends the dialog,
    // nor does Enter on a list.
    {"Escape and Enter off the buttons do nothing",
     {"Escape", "Return", "Tab", "Tab", "Tab", "Return", "Escape", "shift+Tab", "Return"},
     DEFAULT_RECORD},
    // The settings in use are where the dialog starts.
    {"the settings in use: a window",
     {"Tab", "Tab", "Return"},
     Record(1152, 864, 0, 0, 32),
     Record(1152, 864, 0, 0, 32)},
    {"the settings in use: a mode in 16 bits",
     {"Tab", "Tab", "Return"},
     Record(800, 600, 1, 1, 16),
     Record(800, 600, 1, 1, 16)},
    {"the settings in use, one row up",
     {"Tab", "Tab", "Tab", "Up", "shift+Tab", "Return"},
     Record(640, 480, 1, 0, 16),
     Record(800, 600, 1, 0, 16)},
    {"a mode this display lacks: the desktop's own",
     {"Tab", "Tab", "Return"},
     Record(0, 0, 1, 1, 32),
     Record(1600, 1200, 1, 1, 16)},
    {"an unusable file: the first start's", {"Tab", "Tab", "Return"}, DEFAULT_RECORD, Record(100, 100, 0, 0, 32)},
};

TEST_F(VideoSetupDialog, OkWritesTheRecordAndStartsTheGame)
{
    for (const OkCase& c : okCases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("video.qm"));
        fs::remove(Path("seen.qm"));
        fs::remove(Path("started"));
        if (!c.saved.empty()) {
            std::ofstream old(Path("video.qm"), std::ios::binary);
            old.write((const char*)c.saved.data(), (std::streamsize)c.saved.size());
        }
        MakeFakeGame();
        ASSERT_NO_FATAL_FAILURE(StartDialog());
        ASSERT_NO_FATAL_FAILURE(Keys(window, c.keys));
        ASSERT_EQ(WaitForExit(), 0) << ReadText(Path("stderr.txt"));
        EXPECT_EQ(ReadFile(Path("video.qm")), c.expected);
        ASSERT_TRUE(GameStarted());
        // The game found the finished file, was given no arguments and runs in the folder.
        EXPECT_EQ(ReadFile(Path("seen.qm")), c.expected);
        EXPECT_EQ(ReadText(Path("started")), "0 " + fs::canonical(dir).string() + "\n");
    }
}

TEST_F(VideoSetupDialog, CancelAndTheCloseBoxWriteNothingAndStartNothing)
{
    const Bytes earlier = Record(1024, 768, 0, 0, 16);
    struct Case {
        const char* name;
        std::vector<std::string> keys;  // empty: the close box
    };
    const Case cases[] = {
        {"Cancel by Enter", {"Tab", "Return"}},
        {"Cancel by the space bar", {"Tab", "space"}},
        {"Cancel by the mouse", {"click:Cancel"}},
        {"Cancel after changes", {"space", "Tab", "Tab", "Tab", "Down", "shift+Tab", "shift+Tab", "Return"}},
        {"the close box", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        MakeFakeGame();
        {
            std::ofstream old(Path("video.qm"), std::ios::binary);
            old.write((const char*)earlier.data(), (std::streamsize)earlier.size());
        }
        ASSERT_NO_FATAL_FAILURE(StartDialog());
        if (c.keys.empty())
            ASSERT_NO_FATAL_FAILURE(CloseBox(window));
        else
            ASSERT_NO_FATAL_FAILURE(Keys(window, c.keys));
        ASSERT_EQ(WaitForExit(), 0) << ReadText(Path("stderr.txt"));
        EXPECT_EQ(ReadFile(Path("video.qm")), earlier);
        // The dialog has exited, so a game it started would already have been spawned.
        EXPECT_FALSE(GameStarted(1000));
    }
}

// A settings file that cannot be written is reported in a box over the dialog; the game is
// not started and the dialog stays until the player closes it.
TEST_F(VideoSetupDialog, AnUnwritableFileIsReportedAndStartsNothing)
{
    MakeFakeGame();
    fs::create_directory(Path("video.qm"));  // in the file's way, for root too
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    ASSERT_NO_FATAL_FAILURE(Keys(window, {"Tab", "Tab", "Return"}));
    unsigned long box = FindWindow("^Error$");
    ASSERT_NE(box, 0ul) << "no error box";
    ASSERT_NO_FATAL_FAILURE(Keys(box, {"Return"}));
    // The box is gone and the dialog is still there: OK again fails again, Cancel ends it.
    ASSERT_NO_FATAL_FAILURE(Keys(window, {"Return"}));
    box = FindWindow("^Error$");
    ASSERT_NE(box, 0ul) << "OK did not report the failure a second time";
    ASSERT_NO_FATAL_FAILURE(Keys(box, {"Return"}));
    ASSERT_NO_FATAL_FAILURE(CloseBox(window));
    ASSERT_EQ(WaitForExit(), 0) << ReadText(Path("stderr.txt"));
    EXPECT_TRUE(fs::is_directory(Path("video.qm")));
    EXPECT_FALSE(GameStarted(1000));
}

// A folder the player may enter but not write in. Root is not bound by folder
// permissions, so as root the dialog runs as "nobody" (the virtual X server lets every
// local client in).
TEST_F(VideoSetupDialog, AReadOnlyFolderIsReported)
{
    MakeFakeGame();
    {
        std::ofstream log(Path("stderr.txt"));
    }
    fs::permissions(Path("stderr.txt"), fs::perms::all);
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    if (geteuid() != 0) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    asUser = geteuid() == 0 ? 65534 : -1;
    ASSERT_NO_FATAL_FAILURE(StartDialog());
    ASSERT_NO_FATAL_FAILURE(Keys(window, {"Tab", "Tab", "Return"}));
    unsigned long box = FindWindow("^Error$");
    ASSERT_NE(box, 0ul) << "no error box; " << ReadText(Path("stderr.txt"));
    ASSERT_NO_FATAL_FAILURE(Keys(box, {"Return"}));
    ASSERT_NO_FATAL_FAILURE(CloseBox(window));
    ASSERT_EQ(WaitForExit(), 0) << ReadText(Path("stderr.txt"));
    EXPECT_FALSE(fs::exists(Path("video.qm")));
    EXPECT_FALSE(GameStarted(1000));
}

// A game that cannot be started is shown in a box once the dialog has gone, and the tool ends
// with 1; the settings are written all the same.
TEST_F(VideoSetupDialog, AGameThatCannotStartIsShownInABoxAndExits1)
{
    struct Case {
        const char* name;
        bool makeGame;  // a stand-in without the execute bit
    } cases[] = {{"no game in the folder", false}, {"a game that is not executable", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("Quillmoor"));
        fs::remove(Path("video.qm"));
        if (c.makeGame) {
            MakeFakeGame();
            fs::permissions(Path("Quillmoor"), fs::perms::owner_read | fs::perms::owner_write);
        }
        ASSERT_NO_FATAL_FAILURE(StartDialog());
        ASSERT_NO_FATAL_FAILURE(Keys(window, {"Tab", "Tab", "Return"}));
        unsigned long box = FindWindow("^Error$");
        ASSERT_NE(box, 0ul) << "no box; " << ReadText(Path("stderr.txt"));
        ASSERT_NO_FATAL_FAILURE(Keys(box, {"Return"}));
        EXPECT_EQ(WaitForExit(), 1);
        EXPECT_EQ(ReadFile(Path("video.qm")), DEFAULT_RECORD);
        std::string err = ReadText(Path("stderr.txt"));
        EXPECT_NE(err.find("The game \"./Quillmoor\" cannot be started"), std::string::npos) << err;
        EXPECT_FALSE(fs::exists(Path("started")));
    }
}

// A link in the place of "video.qm" is replaced by the record, never followed: its target keeps
// what it held, a dangling link's target is not created, and the game reads the new record.
TEST_F(VideoSetupDialog, OkReplacesALinkAndNeverWritesThroughIt)
{
    struct Case {
        const char* name;
        bool targetExists;
    } cases[] = {{"a link to another file", true}, {"a dangling link", false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path("target"));
        fs::remove(Path("video.qm"));
        fs::remove(Path("started"));
        if (c.targetExists) std::ofstream(Path("target")) << "another file";
        fs::create_symlink(Path("target"), Path("video.qm"));
        MakeFakeGame();
        ASSERT_NO_FATAL_FAILURE(StartDialog());
        ASSERT_NO_FATAL_FAILURE(Keys(window, {"Tab", "Tab", "Return"}));
        ASSERT_EQ(WaitForExit(), 0) << ReadText(Path("stderr.txt"));
        EXPECT_FALSE(fs::is_symlink(Path("video.qm")));
        EXPECT_EQ(ReadFile(Path("video.qm")), DEFAULT_RECORD);
        if (c.targetExists)
            EXPECT_EQ(ReadText(Path("target")), "another file");
        else
            EXPECT_FALSE(fs::exists(Path("target")));
        ASSERT_TRUE(GameStarted());
        EXPECT_EQ(ReadFile(Path("seen.qm")), DEFAULT_RECORD);
        for (const fs::directory_entry& e : fs::directory_iterator(dir))
            EXPECT_EQ(e.path().filename().string().rfind(".video.qm", 0), std::string::npos)
                << "a temporary file left: " << e.path();
    }
}

// The dialog's icon is read as every outside file: the generated picture becomes the window's
// icon, and a FIFO in its place (or anything but a small regular file) leaves the window
// without one instead of holding the dialog before it shows.
TEST_F(VideoSetupDialog, TheIconIsShownAndAFifoInItsPlaceHoldsNothing)
{
    const std::string icon = std::string(QUILL_GAME_DIR) + "/" + kSetupIconFile;
    if (!fs::exists(icon)) GTEST_SKIP() << "no generated icon at " << icon;
    struct Case {
        const char* name;
        bool fifo;
    } cases[] = {{"the generated icon", false}, {"a FIFO", true}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fs::remove(Path(kSetupIconFile));
        if (c.fifo) {
            ASSERT_EQ(mkfifo(Path(kSetupIconFile).c_str(), 0644), 0);
        } else {
            fs::copy_file(icon, Path(kSetupIconFile));
        }
        ASSERT_NO_FATAL_FAILURE(StartDialog());
        if (!display) display = XOpenDisplay(nullptr);
        ASSERT_NE(display, nullptr);
        Atom type;
        int format;
        unsigned long items = 0, after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(display, window, XInternAtom(display, "_NET_WM_ICON", False), 0, 2, False, AnyPropertyType,
                           &type, &format, &items, &after, &data);
        const bool hasIcon = items == 2;
        if (data) XFree(data);
        EXPECT_EQ(hasIcon, !c.fifo);
        ASSERT_NO_FATAL_FAILURE(CloseBox(window));
        EXPECT_EQ(WaitForExit(), 0);
    }
}

#ifdef QUILL_HAVE_ATSPI
// What a screen reader finds: each list carries its label's text as its name (without the
// colon) and is labelled by the label; the box says "Recommended". Through AT-SPI, on a session
// bus of the test's own.
namespace {

std::string NameOf(AtspiAccessible* a)
{
    gchar* name = atspi_accessible_get_name(a, nullptr);
    std::string s = name ? name : "";
    g_free(name);
    return s;
}

// Every accessible below `a` (the rows of tables left out) with the role, by name.
void Collect(AtspiAccessible* a, AtspiRole role, std::vector<AtspiAccessible*>* found, int depth = 0)
{
    const gint n = atspi_accessible_get_child_count(a, nullptr);
    for (gint i = 0; i < n && depth < 16; i++) {
        AtspiAccessible* child = atspi_accessible_get_child_at_index(a, i, nullptr);
        if (!child) continue;
        const AtspiRole r = atspi_accessible_get_role(child, nullptr);
        if (r == role) {
            g_object_ref(child);
            found->push_back(child);
        }
        if (r != ATSPI_ROLE_TABLE_CELL && r != ATSPI_ROLE_TABLE) Collect(child, role, found, depth + 1);
        g_object_unref(child);
    }
}

// The names of the accessibles that label `a`.
std::vector<std::string> LabelledBy(AtspiAccessible* a)
{
    std::vector<std::string> names;
    GArray* relations = atspi_accessible_get_relation_set(a, nullptr);
    for (guint i = 0; relations && i < relations->len; i++) {
        AtspiRelation* r = g_array_index(relations, AtspiRelation*, i);
        if (atspi_relation_get_relation_type(r) == ATSPI_RELATION_LABELLED_BY)
            for (gint t = 0; t < atspi_relation_get_n_targets(r); t++) {
                AtspiAccessible* target = atspi_relation_get_target(r, t);
                names.push_back(NameOf(target));
                g_object_unref(target);
            }
        g_object_unref(r);
    }
    if (relations) g_array_free(relations, TRUE);
    return names;
}

}  // namespace

// What assistive technology reads of the dialog: the lists' names, the labels they are labelled
// by, the check boxes' names.
struct AccessibleNames {
    std::vector<std::string> lists, labels, boxes;
};

class AccessibleDialog : public VideoSetupDialog {
protected:
    void TearDown() override
    {
        if (pid > 0 && window) {
            CloseBox(window);
            EXPECT_EQ(WaitForExit(), 0) << ReadText(dir + "/stderr.txt");
        }
        if (spoken) atspi_exit();
        // The bus's own helpers (the accessibility bus and its registry) end with it.
        if (daemon > 0) kill(daemon, SIGTERM);
        VideoSetupDialog::TearDown();
    }

    // A session bus of its own and the dialog on it, started with `title`; false without dbus.
    bool StartOnABus(const char* title)
    {
        int status = 0;
        const std::string bus = RunHelper(
            {"dbus-daemon", "--session", "--fork", "--nopidfile", "--print-address=1", "--print-pid=1"}, &status);
        if (status != 0 || bus.empty()) return false;
        const std::string address = bus.substr(0, bus.find('\n'));
        daemon = (pid_t)std::atoi(bus.c_str() + bus.find('\n') + 1);
        setenv("DBUS_SESSION_BUS_ADDRESS", address.c_str(), 1);
        accessible = true;
        MakeFakeGame();
        StartDialog(title);
        return true;
    }

    // The dialog's frame, once the accessibility bus knows it.
    AccessibleNames Names()
    {
        EXPECT_EQ(atspi_init(), 0);
        spoken = true;
        std::vector<AtspiAccessible*> tables, boxes;
        const auto end = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (tables.size() < 2 && std::chrono::steady_clock::now() < end) {
            for (AtspiAccessible* t : tables) g_object_unref(t);
            for (AtspiAccessible* b : boxes) g_object_unref(b);
            tables.clear();
            boxes.clear();
            AtspiAccessible* desktop = atspi_get_desktop(0);
            const gint apps = atspi_accessible_get_child_count(desktop, nullptr);
            for (gint i = 0; i < apps; i++) {
                AtspiAccessible* app = atspi_accessible_get_child_at_index(desktop, i, nullptr);
                if (!app) continue;
                if (NameOf(app) == QUILL_APPLICATION_ID) {
                    Collect(app, ATSPI_ROLE_TABLE, &tables);
                    Collect(app, ATSPI_ROLE_CHECK_BOX, &boxes);
                }
                g_object_unref(app);
            }
            g_object_unref(desktop);
            if (tables.size() < 2) std::this_thread::sleep_for(std::chrono::milliseconds(200));
        }
        AccessibleNames names;
        for (AtspiAccessible* t : tables) {
            names.lists.push_back(NameOf(t));
            for (const std::string& l : LabelledBy(t)) names.labels.push_back(l);
            g_object_unref(t);
        }
        for (AtspiAccessible* b : boxes) {
            names.boxes.push_back(NameOf(b));
            g_object_unref(b);
        }
        return names;
    }
    pid_t daemon = 0;
    bool spoken = false;  // atspi_init was called
};

TEST_F(AccessibleDialog, TheListsAreNamedForAssistiveTechnology)
{
    if (!StartOnABus("^Video setup$")) GTEST_SKIP() << "needs dbus-daemon";
    ASSERT_NE(window, 0ul);
    const AccessibleNames names = Names();
    EXPECT_EQ(names.lists, (std::vector<std::string>{"Display resolution", "Color quality"}));
    EXPECT_EQ(names.labels, (std::vector<std::string>{"Display resolution:", "Color quality:"}));
    EXPECT_EQ(names.boxes,
              (std::vector<std::string>{"Run in full screen (Recommended)", "Use bump-mapping (If supported)"}));
}

// Under LANGUAGE=fr, with no French locale installed, the dialog is French: its title, its labels
// (the lists' names without the colon and the space before it), its check boxes.
TEST_F(AccessibleDialog, TheDialogSpeaksTheDesktopsLanguage)
{
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) unsetenv(name);
    setenv("LANGUAGE", "fr", 1);
    const bool started = StartOnABus("^R\u00e9glages vid\u00e9o$");
    unsetenv("LANGUAGE");
    if (!started) GTEST_SKIP() << "needs dbus-daemon";
    ASSERT_NE(window, 0ul) << "no window titled R\u00e9glages vid\u00e9o: " << ReadText(dir + "/stderr.txt");
    const AccessibleNames names = Names();
    EXPECT_EQ(names.lists, (std::vector<std::string>{"R\u00e9solution d'affichage", "Qualit\u00e9 des couleurs"}));
    EXPECT_EQ(names.labels,
              (std::vector<std::string>{"R\u00e9solution d'affichage\u00a0:", "Qualit\u00e9 des couleurs\u00a0:"}));
    EXPECT_EQ(names.boxes, (std::vector<std::string>{"Jouer en plein \u00e9cran (recommand\u00e9)",
                                                     "Utiliser le bump mapping (si disponible)"}));
}
#endif
