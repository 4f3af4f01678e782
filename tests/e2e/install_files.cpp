// install_files.cpp -- what `cmake --install` puts into a prefix, and that desktops accept it.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include "core/Files.h"
#include "e2e/install_support.h"

using namespace install;

namespace {

const std::string kAppId = QUILL_APP_ID;

bool BuiltInGameFolder(const char* name)
{
    return access((std::string(QUILL_GAME_DIR) + "/" + name).c_str(), X_OK) == 0;
}

mode_t ModeOf(const std::string& path)
{
    struct stat st {};
    return lstat(path.c_str(), &st) == 0 ? (st.st_mode & 07777) : 0;
}

// One install per test, into a prefix whose name needs quoting in any shell.
class InstalledFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!LayoutIsRelative()) GTEST_SKIP() << "install folders are configured as absolute paths";
        prefix = tmp.path + "/pre fix 'q' $x";
        std::string log;
        ASSERT_EQ(InstallInto(prefix, &log), 0) << log;
    }
    std::string At(const std::string& dir, const std::string& name = "") const
    {
        return prefix + "/" + dir + (name.empty() ? "" : "/" + name);
    }
    TempDir tmp;
    std::string prefix;
};

TEST_F(InstalledFiles, LauncherIsAnExecutableOnThePath)
{
    std::string launcher = At(InstallLayout().bindir, "quillmoor");
    ASSERT_TRUE(IsRegularFile(launcher));
    EXPECT_EQ(ModeOf(launcher) & 0111, 0111u);
    std::string text = ReadFile(launcher);
    EXPECT_EQ(text.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_EQ(text.find('@'), std::string::npos) << "a configure placeholder was left in it";
    std::string out;
    EXPECT_EQ(RunProgram({"sh", "-n", launcher}, {}, &out), 0) << out;
}

TEST_F(InstalledFiles, DesktopEntryValidatesAndStartsTheLauncher)
{
    std::string entry = At(InstallLayout().sharedir, "applications/" + kAppId + ".desktop");
    ASSERT_TRUE(IsRegularFile(entry));
    std::string out;
    EXPECT_EQ(RunProgram({"desktop-file-validate", entry}, {}, &out), 0) << out;
    EXPECT_EQ(out, "") << "desktop-file-validate warns";
    std::string text = ReadFile(entry);
    EXPECT_NE(text.find("\nExec=quillmoor\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=" + kAppId + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Quillmoor\n"), std::string::npos);
}

TEST_F(InstalledFiles, MetainfoValidatesAndNamesTheDesktopEntry)
{
    std::string metainfo = At(InstallLayout().sharedir, "metainfo/" + kAppId + ".metainfo.xml");
    ASSERT_TRUE(IsRegularFile(metainfo));
    std::string out;
    EXPECT_EQ(RunProgram({"appstreamcli", "validate", "--no-net", metainfo}, {}, &out), 0) << out;
    std::string text = ReadFile(metainfo);
    EXPECT_NE(text.find("<id>" + kAppId + "</id>"), std::string::npos);
    EXPECT_NE(text.find("<launchable type=\"desktop-id\">" + kAppId + ".desktop</launchable>"), std::string::npos);
}

TEST_F(InstalledFiles, ProgramsGoToTheirPrivateFolder)
{
    if (!BuiltInGameFolder("Quillmoor") || !BuiltInGameFolder("videosetup") || !BuiltInGameFolder("desktoprestore"))
        GTEST_SKIP() << "Quillmoor, videosetup or desktoprestore is not built into " << QUILL_GAME_DIR;
    // The restorer beside the game, where the game finds it when it crashes.
    for (const char* program : {"Quillmoor", "videosetup", "desktoprestore"}) {
        std::string path = At(InstallLayout().programdir, program);
        ASSERT_TRUE(IsRegularFile(path)) << path;
        EXPECT_EQ(ModeOf(path) & 0111, 0111u) << path;
    }
    // Nothing but the launcher lands on the PATH.
    EXPECT_FALSE(Exists(At(InstallLayout().bindir, "Quillmoor")));
    EXPECT_FALSE(Exists(At(InstallLayout().bindir, "videosetup")));
    EXPECT_FALSE(Exists(At(InstallLayout().bindir, "desktoprestore")));
}

TEST_F(InstalledFiles, DataIsReadOnlyCopyOfTheGameFolder)
{
    if (!IsDirectory(std::string(QUILL_GAME_DIR) + "/Tex"))
        GTEST_SKIP() << "the game's data is not generated into " << QUILL_GAME_DIR;
    std::string data = At(InstallLayout().datadir);
    std::vector<std::string> names = {kTextureFiles[TEX_TABLE],
                                      kNormalMapFile,
                                      kPlainTableFile,
                                      kTextureFiles[TEX_FONT],
                                      kMusicFile,
                                      kGameIconFile,
                                      kSetupIconFile};
    for (const char* sound : kSoundFiles) names.push_back(sound);
    for (const std::string& name : names) {
        std::string path = data + "/" + name;
        ASSERT_TRUE(IsRegularFile(path)) << path;
        EXPECT_EQ(ReadFile(path), ReadFile(std::string(QUILL_GAME_DIR) + "/" + name)) << name;
        EXPECT_EQ(ModeOf(path), 0644u) << path;
    }
    // A developer's own settings in the build's game folder are not shipped.
    EXPECT_FALSE(Exists(data + "/video.qm"));
}

TEST_F(InstalledFiles, MenuIconInEveryHicolorSize)
{
    if (!IsDirectory(std::string(QUILL_BINARY_DIR) + "/icons/hicolor"))
        GTEST_SKIP() << "the icons are not generated into " << QUILL_BINARY_DIR << "/icons";
    for (int size : {16, 32, 48, 64, 128, 256}) {
        std::string dir = std::to_string(size) + "x" + std::to_string(size);
        std::string path = At(InstallLayout().sharedir, "icons/hicolor/" + dir + "/apps/" + kAppId + ".png");
        ASSERT_TRUE(IsRegularFile(path)) << path;
        std::string png = ReadFile(path);
        ASSERT_GE(png.size(), 24u);
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8));
        // The IHDR chunk's width and height, big-endian, at bytes 16 and 20.
        auto be32 = [&](size_t at) {
            return (unsigned(uint8_t(png[at])) << 24) | (unsigned(uint8_t(png[at + 1])) << 16) |
                   (unsigned(uint8_t(png[at + 2])) << 8) | unsigned(uint8_t(png[at + 3]));
        };
        EXPECT_EQ(be32(16), unsigned(size)) << path;
        EXPECT_EQ(be32(20), unsigned(size)) << path;
    }
}

// A packager stages the files under DESTDIR; the launcher then still finds its programs
// from its own place.
TEST(InstallStaging, DestdirHoldsTheWholePrefix)
{
    if (!LayoutIsRelative()) GTEST_SKIP() << "install folders are configured as absolute paths";
    TempDir stage;
    std::string log;
    ASSERT_EQ(InstallInto("/usr", &log, stage.path), 0) << log;
    EXPECT_TRUE(IsRegularFile(stage.path + "/usr/" + InstallLayout().bindir + "/quillmoor"));
    EXPECT_TRUE(
        IsRegularFile(stage.path + "/usr/" + InstallLayout().sharedir + "/applications/" + kAppId + ".desktop"));
}

}  // namespace
