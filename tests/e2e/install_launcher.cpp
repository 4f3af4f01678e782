// install_launcher.cpp -- the installed launcher preparing the player's game folder.
//
// The installed programs are swapped for small scripts here: the dialog's stand-in records
// the folder it was started in (and writes "video.qm" there when asked) or the message it
// was asked to show, the game's records the folder it was started in, so the launcher's own
// work is seen without a display. install_play.cpp runs the real programs.
#include <gtest/gtest.h>

#include <csignal>
#include <filesystem>

#include <sys/stat.h>
#include <unistd.h>

#include "core/Files.h"
#include "e2e/install_support.h"

using namespace install;
namespace fs = std::filesystem;

namespace {

const char kStubDialog[] =
    "#!/bin/sh\n"
    "if [ \"${1:-}\" = --message ]; then printf '%s\\n' \"$2\" >> \"$QUILL_STUB_MESSAGES\"; exit 0; fi\n"
    "pwd -P > \"$QUILL_STUB_LOG\"\n"
    "if [ -n \"${QUILL_STUB_WRITES:-}\" ]; then printf '%s' \"$QUILL_STUB_WRITES\" > video.qm; fi\n";
const char kStubGame[] = "#!/bin/sh\npwd -P > \"$QUILL_STUB_GAME_LOG\"\n";
// A game that changed the display, then died without putting it back.
const char kStubGameKilledInFullScreen[] =
    "#!/bin/sh\npwd -P > \"$QUILL_STUB_GAME_LOG\"\necho QMDS > desktop.qm\nkill -KILL $$\n";
// The restorer's stand-in: records where it ran and whether the dialog or the game had started,
// and takes the state file away as the real one does after restoring.
const char kStubRestorer[] =
    "#!/bin/sh\n"
    "{ pwd -P; [ -e \"$QUILL_STUB_LOG\" ] && echo after-the-dialog;"
    " [ -e \"$QUILL_STUB_GAME_LOG\" ] && echo after-the-game; } > \"$QUILL_STUB_LOG.restorer\"\n"
    "rm -f desktop.qm\n";

// 640 x 480, full screen, bump mapping, 32 bits: a settings record as the dialog writes it.
const std::string kSettings("\x80\x02\0\0\xe0\x01\0\0\x01\x01\0\0\x20\0\0\0", 16);

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

ino_t InodeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? st.st_ino : 0;
}

class Launcher : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!LayoutIsRelative()) GTEST_SKIP() << "install folders are configured as absolute paths";
        prefix = tmp.path + "/inst 'a' \"b\"";
        std::string log;
        ASSERT_EQ(InstallInto(prefix, &log), 0) << log;
        launcher = prefix + "/" + InstallLayout().bindir + "/quillmoor";
        programs = prefix + "/" + InstallLayout().programdir;
        data = prefix + "/" + InstallLayout().datadir;

        fs::remove_all(programs);
        fs::remove_all(data);
        fs::create_directories(programs);
        fs::create_directories(data + "/Tex");
        fs::create_directories(data + "/snd");
        WriteProgram(programs + "/videosetup", kStubDialog);
        WriteProgram(programs + "/Quillmoor", kStubGame);
        WriteFile(data + "/Tex/Table.bmp", "BM table");
        WriteFile(data + "/snd/No 1.mid", "MThd tune");
        WriteFile(data + "/" + kGameIconFile, "bmp game");
        WriteFile(data + "/" + kSetupIconFile, "png dialog");
        programs = RealPath(programs);
        data = RealPath(data);

        home = tmp.path + "/home";
        fs::create_directories(home);
        base = tmp.path + "/data home $HOME *";
        folder = base + "/quillmoor";
        // Where the stand-ins write, open to a player of any id (ReadOnly runs one as nobody).
        logs = tmp.path + "/logs";
        fs::create_directories(logs);
        fs::permissions(logs, fs::perms::all);
        stubLog = logs + "/stub.log";
        gameLog = logs + "/game.log";
        messages = logs + "/messages.log";
    }

    static void WriteProgram(const std::string& path, const char* text)
    {
        WriteFile(path, text);
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }

    // Runs the launcher as the desktop would, with the options given (prefix: what runs it,
    // such as a change of user); env entries are added to the player's own, and HOME and
    // XDG_DATA_HOME are the test's unless env sets or removes them.
    int RunLauncher(std::string* output, Env env = {}, const std::vector<std::string>& options = {},
                    const std::vector<std::string>& prefix = {})
    {
        bool homeGiven = false, xdgGiven = false;
        for (const std::string& e : env.set) {
            homeGiven |= e.rfind("HOME=", 0) == 0;
            xdgGiven |= e.rfind("XDG_DATA_HOME=", 0) == 0;
        }
        for (const std::string& e : env.unset) {
            homeGiven |= e == "HOME";
            xdgGiven |= e == "XDG_DATA_HOME";
        }
        if (!homeGiven) env.set.push_back("HOME=" + home);
        if (!xdgGiven) env.set.push_back("XDG_DATA_HOME=" + base);
        env.set.push_back("QUILL_STUB_LOG=" + stubLog);
        env.set.push_back("QUILL_STUB_GAME_LOG=" + gameLog);
        env.set.push_back("QUILL_STUB_MESSAGES=" + messages);
        fs::remove(stubLog);
        fs::remove(gameLog);
        fs::remove(messages);
        std::vector<std::string> argv = prefix;
        argv.push_back(launcher);
        argv.insert(argv.end(), options.begin(), options.end());
        return RunProgram(argv, env, output, 60, tmp.path);
    }

    static std::string FirstLine(const std::string& path)
    {
        std::string s = ReadFile(path);
        if (s.find('\n') != std::string::npos) s.erase(s.find('\n'));
        return s;
    }
    // The folder the dialog was started in, as it saw it ("" when it was not started).
    std::string DialogFolder() const { return FirstLine(stubLog); }
    // The folder the game was started in ("" when it was not started).
    std::string GameFolder() const { return FirstLine(gameLog); }
    // What the launcher asked the dialog to show in a box, one message a line.
    std::string Messages() const { return ReadFile(messages); }

    void ExpectLinksToInstall(const std::string& dir) const
    {
        EXPECT_EQ(LinkTarget(dir + "/Quillmoor"), programs + "/Quillmoor");
        EXPECT_EQ(LinkTarget(dir + "/videosetup"), programs + "/videosetup");
        for (const char* name : {"Tex", "snd", kGameIconFile, kSetupIconFile})
            EXPECT_EQ(LinkTarget(dir + "/" + name), data + "/" + name) << name;
        EXPECT_EQ(ReadFile(dir + "/Tex/Table.bmp"), "BM table");
        EXPECT_EQ(ReadFile(dir + "/snd/No 1.mid"), "MThd tune");
    }

    TempDir tmp;
    std::string prefix, launcher, programs, data, home, base, folder, logs, stubLog, gameLog, messages;
};

TEST_F(Launcher, FirstRunMakesTheFolderAndStartsTheDialogInIt)
{
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    ASSERT_TRUE(IsDirectory(folder));
    EXPECT_EQ(ModeOf(folder), 0700u);
    EXPECT_EQ(ModeOf(base), 0700u);
    ExpectLinksToInstall(folder);
    EXPECT_EQ(DialogFolder(), RealPath(folder));
    EXPECT_EQ(GameFolder(), "") << "the dialog starts the game, not the launcher";
    EXPECT_FALSE(Exists(folder + "/video.qm")) << "the dialog alone writes the settings";
    // Only the links: no temporary names left behind.
    int entries = 0;
    for (auto& e : fs::directory_iterator(folder)) {
        ++entries;
        EXPECT_TRUE(e.is_symlink()) << e.path();
    }
    EXPECT_EQ(entries, 6);
}

// The display a dead game left is put back by the restorer, in the game folder, before the
// dialog or the game starts; with no state file the restorer is not run at all.
TEST_F(Launcher, ADisplayLeftByADeadGameIsPutBackFirst)
{
    WriteProgram(programs + "/desktoprestore", kStubRestorer);
    const std::string restorerLog = stubLog + ".restorer";
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_FALSE(Exists(restorerLog)) << "no state file: nothing to put back";

    WriteFile(folder + "/desktop.qm", "QMDS state of a killed game");
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(ReadFile(restorerLog), RealPath(folder) + "\n") << "in the game folder, before the dialog";
    EXPECT_FALSE(Exists(folder + "/desktop.qm"));
    EXPECT_EQ(DialogFolder(), RealPath(folder));

    // With usable settings the game comes straight after the restorer.
    WriteFile(folder + "/video.qm", kSettings);
    WriteFile(folder + "/desktop.qm", "QMDS state of a killed game");
    fs::remove(restorerLog);
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(ReadFile(restorerLog), RealPath(folder) + "\n") << "in the game folder, before the game";
    EXPECT_EQ(GameFolder(), RealPath(folder));

    // A game killed outright leaves its state file: the launcher puts the display back as soon
    // as the game is gone, and ends as the game did.
    WriteProgram(programs + "/Quillmoor", kStubGameKilledInFullScreen);
    fs::remove(restorerLog);
    EXPECT_EQ(RunLauncher(&out), 128 + SIGKILL) << out;
    EXPECT_EQ(ReadFile(restorerLog), RealPath(folder) + "\nafter-the-game\n") << "after the game";
    EXPECT_FALSE(Exists(folder + "/desktop.qm"));

    // The same after the dialog, whose OK has the game take its place: the game is still the
    // launcher's child, and the display is put back as soon as it is gone.
    WriteProgram(programs + "/videosetup", (std::string(kStubDialog) + "exec ./Quillmoor\n").c_str());
    fs::remove(restorerLog);
    fs::remove(gameLog);
    EXPECT_EQ(RunLauncher(&out, {}, {"--setup"}), 128 + SIGKILL) << out;
    EXPECT_EQ(GameFolder(), RealPath(folder));
    EXPECT_EQ(ReadFile(restorerLog), RealPath(folder) + "\nafter-the-dialog\nafter-the-game\n")
        << "after the dialog and the game";
    EXPECT_FALSE(Exists(folder + "/desktop.qm"));
}

// The second run goes straight into the game with the settings the dialog kept.
TEST_F(Launcher, LaterRunsStartTheGameWithThePlayersSettings)
{
    std::string out;
    Env writes;
    writes.set.push_back("QUILL_STUB_WRITES=first");
    ASSERT_EQ(RunLauncher(&out, writes), 0) << out;
    ASSERT_TRUE(IsRegularFile(folder + "/video.qm"));
    EXPECT_EQ(DialogFolder(), RealPath(folder));
    // The record the real dialog writes (an environment variable cannot carry its zeros).
    WriteFile(folder + "/video.qm", kSettings);
    ino_t inode = InodeOf(folder + "/video.qm");

    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_EQ(GameFolder(), RealPath(folder));
    EXPECT_EQ(DialogFolder(), "") << "the dialog opened although the settings are usable";
    EXPECT_TRUE(IsRegularFile(folder + "/video.qm"));
    EXPECT_EQ(InodeOf(folder + "/video.qm"), inode);
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kSettings);
    ExpectLinksToInstall(folder);

    // --setup (the desktop entry's "Video setup" action) opens the dialog all the same.
    ASSERT_EQ(RunLauncher(&out, {}, {"--setup"}), 0) << out;
    EXPECT_EQ(DialogFolder(), RealPath(folder));
    EXPECT_EQ(GameFolder(), "");
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kSettings);
}

TEST_F(Launcher, OldSettingsFileIsKeptAsItIs)
{
    // A short record from an older setup is no record the game can run with: the dialog
    // opens, and the file stays as it was until the dialog writes a new one.
    fs::create_directories(folder);
    const std::string old("\x00\x04\0\0\x00\x03\0\0\x00", 9);
    WriteFile(folder + "/video.qm", old);
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(DialogFolder(), RealPath(folder));
    EXPECT_EQ(GameFolder(), "");
    EXPECT_EQ(ReadFile(folder + "/video.qm"), old);
    ExpectLinksToInstall(folder);
}

// What the launcher takes for usable settings, judged by the record's size and values as the
// game reads them: 16 bytes, a client area from 320 x 240 to 16384 x 16384 or in full screen
// the desktop's own resolution (0 x 0), and in full screen a colour depth a display mode has.
struct RecordCase {
    const char* name;
    std::string bytes;
    bool startsTheGame;
};

void PrintTo(const RecordCase& c, std::ostream* os) { *os << c.name; }

std::string Record(int width, int height, int fullScreen, int colorBits)
{
    std::string b(16, '\0');
    for (int i = 0; i < 4; i++) {
        b[i] = char((unsigned(width) >> (8 * i)) & 0xFF);
        b[4 + i] = char((unsigned(height) >> (8 * i)) & 0xFF);
        b[12 + i] = char((unsigned(colorBits) >> (8 * i)) & 0xFF);
    }
    b[8] = char(fullScreen);
    b[9] = 1;
    return b;
}

class LauncherSettings : public Launcher, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(LauncherSettings, GameOrDialogByTheRecord)
{
    const RecordCase& c = GetParam();
    fs::create_directories(folder);
    WriteFile(folder + "/video.qm", c.bytes);
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(GameFolder(), c.startsTheGame ? RealPath(folder) : "");
    EXPECT_EQ(DialogFolder(), c.startsTheGame ? "" : RealPath(folder));
    EXPECT_EQ(ReadFile(folder + "/video.qm"), c.bytes) << "the launcher only reads the settings";
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherSettings,
                         ::testing::Values(RecordCase{"DialogWindow", Record(640, 480, 0, 32), true},
                                           RecordCase{"DialogFullScreen16", Record(1024, 768, 1, 16), true},
                                           RecordCase{"AnyFullScreenByte", Record(800, 600, 2, 24), true},
                                           RecordCase{"SmallestClient", Record(320, 240, 0, 32), true},
                                           RecordCase{"LargestClient", Record(16384, 16384, 0, 32), true},
                                           RecordCase{"WindowAnyColourBits", Record(800, 600, 0, 0), true},
                                           RecordCase{"DesktopsOwn", Record(0, 0, 1, 32), true},
                                           RecordCase{"DesktopsOwnWithoutADepth", Record(0, 0, 1, 0), false},
                                           RecordCase{"NoSizeInAWindow", Record(0, 0, 0, 32), false},
                                           RecordCase{"NoWidthInFullScreen", Record(0, 480, 1, 32), false},
                                           RecordCase{"TooNarrow", Record(319, 480, 0, 32), false},
                                           RecordCase{"TooLow", Record(640, 239, 0, 32), false},
                                           RecordCase{"TooWide", Record(16385, 768, 0, 32), false},
                                           RecordCase{"NegativeWidth", Record(-640, 480, 0, 32), false},
                                           RecordCase{"NegativeHeight", Record(640, -480, 0, 32), false},
                                           RecordCase{"FullScreenWithoutADepth", Record(640, 480, 1, 0), false},
                                           RecordCase{"FullScreenOddDepth", Record(640, 480, 1, 8), false},
                                           RecordCase{"Empty", "", false},
                                           RecordCase{"OneByteShort", Record(640, 480, 0, 32).substr(0, 15), false},
                                           RecordCase{"OneByteLong", Record(640, 480, 0, 32) + "x", false}),
                         [](const ::testing::TestParamInfo<RecordCase>& p) { return p.param.name; });

// A settings name that is no regular file opens the dialog, and the launcher never waits on it.
TEST_F(Launcher, SettingsThatAreNoFileOpenTheDialog)
{
    fs::create_directories(folder);
    ASSERT_EQ(mkfifo((folder + "/video.qm").c_str(), 0600), 0);
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(DialogFolder(), RealPath(folder));
    EXPECT_EQ(GameFolder(), "");

    fs::remove(folder + "/video.qm");
    fs::create_directories(folder + "/video.qm");
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(DialogFolder(), RealPath(folder));
    EXPECT_EQ(GameFolder(), "");
}

TEST_F(Launcher, HelpAndVersionAnswerOnStandardOutput)
{
    for (const char* option : {"--help", "-h", "--version"}) {
        std::string both, stdoutOnly;
        ASSERT_EQ(RunLauncher(&both, {}, {option}), 0) << option << ": " << both;
        ASSERT_EQ(RunLauncher(&stdoutOnly, {}, {option}, {"sh", "-c", "exec \"$@\" 2>/dev/null", "sh"}), 0);
        EXPECT_EQ(both, stdoutOnly) << option << " wrote to standard error";
        if (std::string(option) == "--version")
            EXPECT_EQ(stdoutOnly, std::string("quillmoor ") + QUILL_VERSION + "\n");
        else {
            EXPECT_EQ(stdoutOnly.rfind("usage: quillmoor", 0), 0u) << stdoutOnly;
            EXPECT_NE(stdoutOnly.find("--setup"), std::string::npos) << stdoutOnly;
        }
        EXPECT_EQ(DialogFolder(), "") << option;
        EXPECT_EQ(GameFolder(), "") << option;
        EXPECT_FALSE(Exists(folder)) << option << " made the game folder";
    }
}

// The launcher speaks the desktop's language without a locale of it installed: its help and a
// usage error under LANGUAGE=fr, a refusal in the box under LANG=pl_PL.UTF-8; an unknown language
// is English.
TEST_F(Launcher, HelpAndRefusalsInTheDesktopsLanguage)
{
    const std::vector<std::string> others = {"LC_ALL", "LC_MESSAGES", "LANG"};
    std::string out;
    ASSERT_EQ(RunLauncher(&out, {{"LANGUAGE=fr"}, others}, {"--help"}), 0) << out;
    EXPECT_EQ(out.rfind("utilisation\u00a0: quillmoor [--setup | --help | --version]\nLance Quillmoor", 0), 0u) << out;
    EXPECT_NE(out.find("\n  --help      afficher cette aide et quitter\n"), std::string::npos) << out;
    EXPECT_EQ(RunLauncher(&out, {{"LANGUAGE=fr"}, others}, {"--bogus"}), 2) << out;
    EXPECT_NE(out.find("quillmoor: option inconnue\u00a0: --bogus (quillmoor --help liste les options)"),
              std::string::npos)
        << out;

    ASSERT_EQ(RunLauncher(&out, {{"LANG=xx_XX.UTF-8"}, {"LC_ALL", "LC_MESSAGES", "LANGUAGE"}}, {"--help"}), 0) << out;
    EXPECT_EQ(out.rfind("usage: quillmoor", 0), 0u) << out;

    EXPECT_EQ(RunLauncher(&out, {{"HOME=home-relative", "LANG=pl_PL.UTF-8"},
                                 {"XDG_DATA_HOME", "LC_ALL", "LC_MESSAGES", "LANGUAGE"}}),
              1)
        << out;
    const std::string polish = "HOME nie jest \u015bcie\u017ck\u0105 bezwzgl\u0119dn\u0105 (home-relative)";
    EXPECT_NE(out.find(polish), std::string::npos) << out;
    EXPECT_NE(Messages().find(polish), std::string::npos) << "not in the box: " << Messages();
}

TEST_F(Launcher, UnknownOptionsAreRefusedWithAUsageLine)
{
    const std::vector<std::vector<std::string>> refused = {{"--bogus"},    {"-x"}, {"setup"}, {"--setup", "--bogus"},
                                                           {"--help=yes"}, {""}};
    for (const auto& options : refused) {
        std::string both, stdoutOnly;
        EXPECT_EQ(RunLauncher(&both, {}, options), 2) << options.back() << ": " << both;
        EXPECT_NE(both.find("usage: quillmoor"), std::string::npos) << both;
        EXPECT_NE(both.find("unknown option"), std::string::npos) << both;
        EXPECT_EQ(Messages(), "") << "a usage error opens no box: " << options.back();
        EXPECT_EQ(RunLauncher(&stdoutOnly, {}, options, {"sh", "-c", "exec \"$@\" 2>/dev/null", "sh"}), 2);
        EXPECT_EQ(stdoutOnly, "") << "a refusal goes to standard error";
        EXPECT_EQ(DialogFolder(), "");
        EXPECT_EQ(GameFolder(), "");
        EXPECT_FALSE(Exists(folder));
    }
}

// Without a Wayland or an X display the launcher says so on one line and ends with 1 at once:
// no dialog, no game, no box (there is nothing to show one on), no folder. A display of any
// kind is enough to go on: the game and the dialog try it themselves.
TEST_F(Launcher, NoDisplayIsSaidAtOnce)
{
    const Env none{{"XDG_RUNTIME_DIR=" + tmp.path},
                   {"DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"}};
    std::string out;
    EXPECT_EQ(RunLauncher(&out, none), 1) << out;
    EXPECT_EQ(out, "quillmoor: there is no display to open a window on (no Wayland or X display answers)\n");
    EXPECT_EQ(Messages(), "");
    EXPECT_EQ(DialogFolder(), "");
    EXPECT_EQ(GameFolder(), "");
    EXPECT_FALSE(Exists(folder));

    struct Named {
        const char* name;
        Env env;
    };
    WriteFile(tmp.path + "/wayland-7", "");  // stands for a compositor's socket
    const Named named[] = {
        {"an X display", {{"XDG_RUNTIME_DIR=" + tmp.path, "DISPLAY=:99"}, {"WAYLAND_DISPLAY", "SDL_VIDEODRIVER"}}},
        {"a Wayland socket",
         {{"XDG_RUNTIME_DIR=" + tmp.path, "WAYLAND_DISPLAY=wayland-7"}, {"DISPLAY", "SDL_VIDEODRIVER"}}},
        {"a driver named",
         {{"XDG_RUNTIME_DIR=" + tmp.path, "SDL_VIDEODRIVER=offscreen"}, {"DISPLAY", "WAYLAND_DISPLAY"}}},
    };
    for (const Named& n : named) {
        SCOPED_TRACE(n.name);
        ASSERT_EQ(RunLauncher(&out, n.env), 0) << out;
        EXPECT_EQ(DialogFolder(), RealPath(folder));
    }
    // A Wayland name without its socket is no display.
    EXPECT_EQ(RunLauncher(&out, {{"XDG_RUNTIME_DIR=" + tmp.path, "WAYLAND_DISPLAY=wayland-8"},
                                 {"DISPLAY", "SDL_VIDEODRIVER", "WAYLAND_SOCKET"}}),
              1)
        << out;
}

// Started in a terminal (standard error one), the launcher says why it refuses there and opens
// no box; started from the menu it opens one too.
TEST_F(Launcher, InATerminalARefusalOpensNoBox)
{
    if (RunProgram({"script", "--version"}, {}, nullptr, 20) != 0) GTEST_SKIP() << "needs script (util-linux)";
    // The launcher under a pseudo-terminal of its own; the wrapper keeps the folder's odd name
    // out of script's command line.
    const std::string wrapper = tmp.path + "/in-a-terminal";
    WriteProgram(wrapper, "#!/bin/sh\nexec \"$QUILL_LAUNCHER\" \"$@\"\n");
    Env env{{"HOME=home-relative", "QUILL_LAUNCHER=" + launcher}, {"XDG_DATA_HOME"}};
    std::string out;
    EXPECT_EQ(RunLauncher(&out, env, {}, {"sh", "-c", "exec script -q -e -c \"$0\" /dev/null", wrapper}), 1) << out;
    EXPECT_NE(out.find("HOME is not an absolute path"), std::string::npos) << out;
    EXPECT_EQ(Messages(), "") << "a box although standard error is a terminal";
    EXPECT_EQ(RunLauncher(&out, env), 1) << out;
    EXPECT_NE(Messages().find("HOME is not an absolute path"), std::string::npos) << "no box from the menu";
}

TEST_F(Launcher, UpgradeRefreshesTheLinks)
{
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    // An upgrade drops one file and brings a new one; a link from an earlier installation
    // elsewhere leads nowhere now.
    fs::remove(data + "/" + kSetupIconFile);
    WriteFile(data + "/logo.png", "png new");
    fs::remove(folder + "/snd");
    fs::create_symlink(tmp.path + "/gone/share/quillmoor/snd", folder + "/snd");
    fs::create_symlink(tmp.path + "/gone/share/quillmoor/Old.bmp", folder + "/Old.bmp");

    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_FALSE(Exists(folder + "/" + kSetupIconFile));
    EXPECT_FALSE(Exists(folder + "/Old.bmp"));
    EXPECT_EQ(LinkTarget(folder + "/logo.png"), data + "/logo.png");
    EXPECT_EQ(LinkTarget(folder + "/snd"), data + "/snd");
    EXPECT_EQ(ReadFile(folder + "/snd/No 1.mid"), "MThd tune");
}

TEST_F(Launcher, InstallMovedToAnotherPrefix)
{
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    // The same version installed again under another prefix, the old one still present:
    // the folder follows the launcher that was started.
    std::string other = tmp.path + "/other";
    fs::copy(prefix, other, fs::copy_options::recursive | fs::copy_options::copy_symlinks);
    launcher = other + "/" + InstallLayout().bindir + "/quillmoor";
    programs = RealPath(other + "/" + InstallLayout().programdir);
    data = RealPath(other + "/" + InstallLayout().datadir);
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    ExpectLinksToInstall(folder);
}

// A link already in the folder may lead to a folder anyone can write; replacing it must not
// put anything there.
TEST_F(Launcher, NeverWritesThroughALinkInTheFolder)
{
    std::string elsewhere = tmp.path + "/elsewhere";
    fs::create_directories(elsewhere);
    WriteFile(elsewhere + "/settings", "not the game's");
    fs::create_directories(folder);
    fs::create_symlink(elsewhere, folder + "/Tex");
    fs::create_symlink(elsewhere, folder + "/Quillmoor");
    fs::create_symlink(elsewhere + "/settings", folder + "/video.qm");

    Env writes;
    writes.set.push_back("QUILL_STUB_WRITES=new");
    std::string out;
    ASSERT_EQ(RunLauncher(&out, writes), 0) << out;
    ExpectLinksToInstall(folder);
    EXPECT_EQ(ReadFile(elsewhere + "/settings"), "not the game's");
    int entries = 0;
    for (auto& e : fs::directory_iterator(elsewhere)) entries += e.exists() ? 1 : 0;
    EXPECT_EQ(entries, 1) << "a link was made inside the folder a link led to";
    // The dialog wrote a real file of the player's own.
    EXPECT_TRUE(IsRegularFile(folder + "/video.qm"));
    EXPECT_EQ(ReadFile(folder + "/video.qm"), "new");
    EXPECT_NE(out.find("video.qm"), std::string::npos) << "the player is told why: " << out;
}

TEST_F(Launcher, PlayersOwnDataIsLeftInPlace)
{
    fs::create_directories(folder + "/Tex");
    WriteFile(folder + "/Tex/Table.bmp", "my table");
    // A program copied in by hand earlier gives way to the installed one.
    WriteFile(folder + "/Quillmoor", "an old copy");
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(LinkTarget(folder + "/Quillmoor"), programs + "/Quillmoor");
    EXPECT_TRUE(IsDirectory(folder + "/Tex"));
    EXPECT_EQ(ReadFile(folder + "/Tex/Table.bmp"), "my table");
    EXPECT_NE(out.find("Tex"), std::string::npos) << out;
    EXPECT_EQ(LinkTarget(folder + "/snd"), data + "/snd");
}

struct DataHomeCase {
    const char* name;
    bool set;
    const char* value;     // relative to the test's folder unless it starts with '/'
    const char* expected;  // the game folder, relative to the test's folder
};

void PrintTo(const DataHomeCase& c, std::ostream* os) { *os << c.name; }

class LauncherDataHome : public Launcher, public ::testing::WithParamInterface<DataHomeCase> {};

TEST_P(LauncherDataHome, FolderFollowsTheBaseDirectoryRules)
{
    const DataHomeCase& c = GetParam();
    Env env;
    if (!c.set)
        env.unset.push_back("XDG_DATA_HOME");
    else if (c.value[0] == '/')
        env.set.push_back(std::string("XDG_DATA_HOME=") + tmp.path + c.value);
    else
        env.set.push_back(std::string("XDG_DATA_HOME=") + c.value);
    std::string out;
    ASSERT_EQ(RunLauncher(&out, env), 0) << out;
    std::string expected = tmp.path + "/" + c.expected;
    EXPECT_EQ(DialogFolder(), RealPath(expected));
    ExpectLinksToInstall(expected);
    EXPECT_FALSE(Exists(tmp.path + "/relative")) << "a relative XDG_DATA_HOME was used";
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherDataHome,
                         ::testing::Values(DataHomeCase{"Unset", false, "", "home/.local/share/quillmoor"},
                                           DataHomeCase{"Empty", true, "", "home/.local/share/quillmoor"},
                                           DataHomeCase{"Relative", true, "relative", "home/.local/share/quillmoor"},
                                           DataHomeCase{"Absolute", true, "/x y/data", "x y/data/quillmoor"}),
                         [](const ::testing::TestParamInfo<DataHomeCase>& p) { return p.param.name; });

TEST_F(Launcher, FolderNameTakenByAFileIsRefused)
{
    fs::create_directories(base);
    WriteFile(folder, "a file");
    std::string out;
    EXPECT_EQ(RunLauncher(&out), 1);
    EXPECT_NE(out.find("not a folder"), std::string::npos) << out;
    EXPECT_NE(Messages().find("not a folder"), std::string::npos) << "no box: " << Messages();
    EXPECT_EQ(ReadFile(folder), "a file");
    EXPECT_EQ(DialogFolder(), "");
    EXPECT_EQ(GameFolder(), "");
}

TEST_F(Launcher, FolderNameTakenByADanglingLinkIsRefused)
{
    fs::create_directories(base);
    fs::create_symlink(tmp.path + "/nowhere", folder);
    std::string out;
    EXPECT_EQ(RunLauncher(&out), 1);
    EXPECT_NE(out.find("leads to no folder"), std::string::npos) << out;
    EXPECT_NE(Messages().find("leads to no folder"), std::string::npos) << "no box: " << Messages();
    EXPECT_FALSE(Exists(tmp.path + "/nowhere"));
}

TEST_F(Launcher, IncompleteInstallIsReported)
{
    // Without the game the dialog's box tells; without the dialog only standard error can.
    for (const char* missing : {"Quillmoor", "videosetup"}) {
        std::string kept = tmp.path + "/kept";
        fs::rename(programs + "/" + missing, kept);
        std::string out;
        EXPECT_EQ(RunLauncher(&out), 1);
        EXPECT_NE(out.find("not installed completely"), std::string::npos) << out;
        if (std::string(missing) == "Quillmoor") {
            EXPECT_NE(Messages().find("not installed completely"), std::string::npos) << "no box";
        }
        EXPECT_EQ(DialogFolder(), "");
        EXPECT_FALSE(Exists(folder));
        fs::rename(kept, programs + "/" + missing);
    }
}

// Without an absolute XDG_DATA_HOME the folder is under HOME, which must then be absolute:
// a relative one would put the folder wherever the game happened to be started.
struct HomeCase {
    const char* name;
    const char* home;  // null: unset
    const char* says;
};

void PrintTo(const HomeCase& c, std::ostream* os) { *os << c.name; }

class LauncherHome : public Launcher, public ::testing::WithParamInterface<HomeCase> {};

TEST_P(LauncherHome, NoUsableHomeIsRefused)
{
    const HomeCase& c = GetParam();
    Env env;
    env.unset.push_back("XDG_DATA_HOME");
    if (c.home)
        env.set.push_back(std::string("HOME=") + c.home);
    else
        env.unset.push_back("HOME");
    std::string out;
    EXPECT_EQ(RunLauncher(&out, env), 1) << out;
    EXPECT_NE(out.find(c.says), std::string::npos) << out;
    EXPECT_NE(Messages().find(c.says), std::string::npos) << "no box: " << Messages();
    EXPECT_EQ(DialogFolder(), "");
    EXPECT_EQ(GameFolder(), "");
    // Nothing was made relative to the folder the launcher ran in.
    EXPECT_FALSE(Exists(tmp.path + "/.local"));
    EXPECT_FALSE(Exists(tmp.path + "/home-relative"));
}

INSTANTIATE_TEST_SUITE_P(Cases, LauncherHome,
                         ::testing::Values(HomeCase{"Relative", "home-relative", "HOME is not an absolute path"},
                                           HomeCase{"Dot", ".", "HOME is not an absolute path"},
                                           HomeCase{"Empty", "", "neither XDG_DATA_HOME nor HOME"},
                                           HomeCase{"Unset", nullptr, "neither XDG_DATA_HOME nor HOME"}),
                         [](const ::testing::TestParamInfo<HomeCase>& p) { return p.param.name; });

// With an absolute XDG_DATA_HOME a relative HOME does not matter.
TEST_F(Launcher, RelativeHomeWithAnAbsoluteDataHomeIsFine)
{
    Env env;
    env.set.push_back("HOME=home-relative");
    std::string out;
    ASSERT_EQ(RunLauncher(&out, env), 0) << out;
    EXPECT_EQ(DialogFolder(), RealPath(folder));
    EXPECT_FALSE(Exists(tmp.path + "/home-relative"));
}

// A folder the player may not write: the launcher says so in its own words (no tool's
// message), in a box too, and starts nothing. Root may write anywhere, so as root the
// launcher runs as the user nobody.
class LauncherReadOnly : public Launcher {
protected:
    void SetUp() override
    {
        Launcher::SetUp();
        if (IsSkipped()) return;
        if (geteuid() == 0) {
            if (RunProgram({"setpriv", "--version"}, {}, nullptr, 20) != 0) GTEST_SKIP() << "needs setpriv as root";
            runAs = {"setpriv", "--reuid=65534", "--regid=65534", "--clear-groups"};
            // nobody reaches the installation and the data home through the test's folder.
            fs::permissions(tmp.path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                          fs::perms::others_read | fs::perms::others_exec);
            owner = 65534;
        }
    }
    // Makes path (a folder) belong to the player who runs the launcher, writable or not.
    void Own(const std::string& path, bool writable)
    {
        if (owner >= 0) {
            ASSERT_EQ(chown(path.c_str(), (uid_t)owner, (gid_t)owner), 0) << path;
        }
        fs::permissions(path, writable ? fs::perms::owner_all : (fs::perms::owner_read | fs::perms::owner_exec));
    }
    std::vector<std::string> runAs;
    int owner = -1;
};

TEST_F(LauncherReadOnly, NoGameFolderCanBeMade)
{
    fs::create_directories(base);
    ASSERT_NO_FATAL_FAILURE(Own(base, false));
    std::string out;
    EXPECT_EQ(RunLauncher(&out, {}, {}, runAs), 1) << out;
    EXPECT_NE(out.find("cannot make your game folder"), std::string::npos) << out;
    EXPECT_NE(out.find("you may not write in " + base), std::string::npos) << out;
    EXPECT_EQ(out.find("Permission denied"), std::string::npos) << "a tool's own message: " << out;
    EXPECT_NE(Messages().find("cannot make your game folder"), std::string::npos) << "no box";
    EXPECT_EQ(DialogFolder(), "");
    EXPECT_FALSE(Exists(folder));
}

TEST_F(LauncherReadOnly, TheGameFolderIsReadOnly)
{
    fs::create_directories(folder);
    if (owner >= 0) {
        ASSERT_EQ(chown(base.c_str(), (uid_t)owner, (gid_t)owner), 0);
    }
    ASSERT_NO_FATAL_FAILURE(Own(folder, false));
    std::string out;
    EXPECT_EQ(RunLauncher(&out, {}, {}, runAs), 1) << out;
    EXPECT_NE(out.find("your game folder " + folder + " is read-only"), std::string::npos) << out;
    EXPECT_EQ(out.find("Permission denied"), std::string::npos) << "a tool's own message: " << out;
    EXPECT_NE(Messages().find("is read-only"), std::string::npos) << "no box";
    EXPECT_EQ(DialogFolder(), "");
    EXPECT_EQ(GameFolder(), "");
    fs::permissions(folder, fs::perms::owner_all);
}

// Started through the PATH and through a link to it (as /usr/games/quillmoor might be), the
// launcher still finds the installation it belongs to.
TEST_F(Launcher, FoundThroughThePathAndThroughALink)
{
    std::string links = tmp.path + "/games";
    fs::create_directories(links);
    fs::create_symlink(launcher, links + "/quillmoor");
    Env env;
    env.set.push_back("PATH=" + links + ":/usr/bin:/bin");
    std::string out;
    ASSERT_EQ(RunProgram(
                  {"quillmoor"},
                  [&] {
                      env.set.push_back("HOME=" + home);
                      env.set.push_back("XDG_DATA_HOME=" + base);
                      env.set.push_back("QUILL_STUB_LOG=" + stubLog);
                      env.set.push_back("QUILL_STUB_GAME_LOG=" + gameLog);
                      env.set.push_back("QUILL_STUB_MESSAGES=" + messages);
                      return env;
                  }(),
                  &out, 60, tmp.path),
              0)
        << out;
    ExpectLinksToInstall(folder);
    EXPECT_EQ(DialogFolder(), RealPath(folder));
}

}  // namespace
