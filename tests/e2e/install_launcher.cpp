// install_launcher.cpp -- the installed launcher preparing the player's game folder.
//
// The installed programs are swapped for small scripts here: the dialog's stand-in records
// the folder it was started in (and writes "video.qm" there when asked), so the launcher's
// own work is seen without a display. install_play.cpp runs the real programs.
#include <gtest/gtest.h>

#include <filesystem>

#include <sys/stat.h>

#include "core/Files.h"
#include "e2e/install_support.h"

using namespace install;
namespace fs = std::filesystem;

namespace {

const char kStubDialog[] =
    "#!/bin/sh\n"
    "pwd -P > \"$QUILL_STUB_LOG\"\n"
    "if [ -n \"${QUILL_STUB_WRITES:-}\" ]; then printf '%s' \"$QUILL_STUB_WRITES\" > video.qm; fi\n";
const char kStubGame[] = "#!/bin/sh\nexit 0\n";
// The restorer's stand-in: records where it ran and whether the dialog had started, and takes
// the state file away as the real one does after restoring.
const char kStubRestorer[] =
    "#!/bin/sh\n"
    "{ pwd -P; [ -e \"$QUILL_STUB_LOG\" ] && echo after-the-dialog; } > \"$QUILL_STUB_LOG.restorer\"\n"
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
        stubLog = tmp.path + "/stub.log";
    }

    static void WriteProgram(const std::string& path, const char* text)
    {
        WriteFile(path, text);
        fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
    }

    // Runs the launcher as the desktop would; env entries are added to the player's own.
    int RunLauncher(std::string* output, Env env = {})
    {
        env.set.push_back("HOME=" + home);
        env.set.push_back("QUILL_STUB_LOG=" + stubLog);
        bool xdgGiven = false;
        for (const std::string& e : env.set) xdgGiven |= e.rfind("XDG_DATA_HOME=", 0) == 0;
        for (const std::string& e : env.unset) xdgGiven |= e == "XDG_DATA_HOME";
        if (!xdgGiven) env.set.push_back("XDG_DATA_HOME=" + base);
        fs::remove(stubLog);
        return RunProgram({launcher}, env, output, 60, tmp.path);
    }

    // The folder the dialog was started in, as it saw it ("" when it was not started).
    std::string DialogFolder() const
    {
        std::string s = ReadFile(stubLog);
        if (!s.empty() && s.back() == '\n') s.pop_back();
        return s;
    }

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
    std::string prefix, launcher, programs, data, home, base, folder, stubLog;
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
// dialog starts; with no state file the restorer is not run at all.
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
}

TEST_F(Launcher, LaterRunsKeepThePlayersSettings)
{
    std::string out;
    Env writes;
    writes.set.push_back("QUILL_STUB_WRITES=" + std::string("first"));
    ASSERT_EQ(RunLauncher(&out, writes), 0) << out;
    ASSERT_TRUE(IsRegularFile(folder + "/video.qm"));
    WriteFile(folder + "/video.qm", kSettings);
    ino_t inode = InodeOf(folder + "/video.qm");

    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(out, "");
    EXPECT_TRUE(IsRegularFile(folder + "/video.qm"));
    EXPECT_EQ(InodeOf(folder + "/video.qm"), inode);
    EXPECT_EQ(ReadFile(folder + "/video.qm"), kSettings);
    ExpectLinksToInstall(folder);
}

TEST_F(Launcher, OldSettingsFileIsKeptAsItIs)
{
    // A short record from an older setup: the launcher does not judge it; the game and
    // the dialog do.
    fs::create_directories(folder);
    const std::string old("\x00\x04\0\0\x00\x03\0\0\x00", 9);
    WriteFile(folder + "/video.qm", old);
    std::string out;
    ASSERT_EQ(RunLauncher(&out), 0) << out;
    EXPECT_EQ(ReadFile(folder + "/video.qm"), old);
    ExpectLinksToInstall(folder);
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
    EXPECT_EQ(ReadFile(folder), "a file");
    EXPECT_EQ(DialogFolder(), "");
}

TEST_F(Launcher, FolderNameTakenByADanglingLinkIsRefused)
{
    fs::create_directories(base);
    fs::create_symlink(tmp.path + "/nowhere", folder);
    std::string out;
    EXPECT_EQ(RunLauncher(&out), 1);
    EXPECT_NE(out.find("leads to no folder"), std::string::npos) << out;
    EXPECT_FALSE(Exists(tmp.path + "/nowhere"));
}

TEST_F(Launcher, IncompleteInstallIsReported)
{
    fs::remove(programs + "/videosetup");
    std::string out;
    EXPECT_EQ(RunLauncher(&out), 1);
    EXPECT_NE(out.find("not installed completely"), std::string::npos) << out;
    EXPECT_FALSE(Exists(folder));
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
                      return env;
                  }(),
                  &out, 60, tmp.path),
              0)
        << out;
    ExpectLinksToInstall(folder);
    EXPECT_EQ(DialogFolder(), RealPath(folder));
}

}  // namespace
