// install_files.cpp -- what `cmake --install` puts into a prefix, and that desktops accept it.
#include <gtest/gtest.h>

#include <fnmatch.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "core/Files.h"
#include "e2e/install_support.h"

using namespace install;

namespace {

// These tests run a real install into a temporary prefix and then inspect the result: paths,
// permission bits, text content and PNG headers. They also hand the launcher, desktop entry,
// manual page and metadata to the system's own checking tools. The fixture installs before each
// test body and the tests only read afterwards, so they need no order among themselves. Expected
// values come from build-time macros and the shared layout, and files copied from the build are
// compared with their source. Tests that need built programs, generated data or icons skip when
// those are absent from the build tree.
const std::string kAppId = QUILL_APP_ID;

// Tells whether the build produced this program, so that a partial build leads to a skip and not
// to a failure.
bool BuiltInGameFolder(const char* name)
{
    return access((std::string(QUILL_GAME_DIR) + "/" + name).c_str(), X_OK) == 0;
}

// The mask drops the file type and keeps the set-id and sticky bits, so 0100644 becomes 0644 and a
// set-id file cannot pass an exact comparison. lstat reports on a link itself, not its target. A
// failed lookup gives 0, which matches none of the modes expected here.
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
        // A skip or a fatal failure in SetUp keeps the test body from running, so the bodies can
        // rely on a finished install.
        if (!LayoutIsRelative()) GTEST_SKIP() << "install folders are configured as absolute paths";
        prefix = tmp.path + "/pre fix 'q' $x";
        std::string log;
        ASSERT_EQ(InstallInto(prefix, &log), 0) << log;
    }
    // An empty name gives the folder itself without a trailing slash.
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
    // All three execute bits are required: 0755 passes, while 0744 leaves only 0100 and fails.
    EXPECT_EQ(ModeOf(launcher) & 0111, 0111u);
    std::string text = ReadFile(launcher);
    EXPECT_EQ(text.rfind("#!/bin/sh\n", 0), 0u);
    EXPECT_EQ(text.find('@'), std::string::npos) << "a configure placeholder was left in it";
    std::string out;
    // With -n the shell parses the script without running it, so no game folder is touched.
    EXPECT_EQ(RunProgram({"sh", "-n", launcher}, {}, &out), 0) << out;
}

TEST_F(InstalledFiles, DesktopEntryValidatesAndStartsTheLauncher)
{
    std::string entry = At(InstallLayout().sharedir, "applications/" + kAppId + ".desktop");
    ASSERT_TRUE(IsRegularFile(entry));
    std::string out;
    EXPECT_EQ(RunProgram({"desktop-file-validate", entry}, {}, &out), 0) << out;
    // The validator can warn and still exit with 0, so its output must be empty too.
    EXPECT_EQ(out, "") << "desktop-file-validate warns";
    std::string text = ReadFile(entry);
    // The newlines on both sides pin the whole line: "Exec=quillmoor --setup" or a "TryExec=" key
    // does not match.
    EXPECT_NE(text.find("\nExec=quillmoor\n"), std::string::npos);
    EXPECT_NE(text.find("\nIcon=" + kAppId + "\n"), std::string::npos);
    EXPECT_NE(text.find("\nName=Quillmoor\n"), std::string::npos);
    // Docks tie the windows (whose class is the application id) to this entry.
    EXPECT_NE(text.find("\nStartupWMClass=" + kAppId + "\n"), std::string::npos);
    // The menu's second way in: the setup dialog on demand.
    EXPECT_NE(text.find("\nActions=setup;\n"), std::string::npos);
    size_t action = text.find("\n[Desktop Action setup]\n");
    ASSERT_NE(action, std::string::npos);
    // Searching from the action's header on keeps the main entry's own Name and Exec from
    // matching. The newline that ends the header serves as the leading one for the first key.
    std::string section = text.substr(action);
    EXPECT_NE(section.find("\nName=Video setup\n"), std::string::npos) << section;
    EXPECT_NE(section.find("\nExec=quillmoor --setup\n"), std::string::npos) << section;
}

// The text of the first element that opens with "<tag" (a name, perhaps with attributes) at or
// after from; "" when none. *end: where its closing tag starts.
std::string Element(const std::string& xml, const std::string& tag, size_t from = 0, size_t* end = nullptr)
{
    size_t open = xml.find("<" + tag, from);
    if (open == std::string::npos) return "";
    size_t gt = xml.find('>', open);
    // The closing tag has no attributes, so the tag is cut at its first space: "url type=..."
    // looks for "</url>". Without a space the whole tag is used.
    size_t close = xml.find("</" + tag.substr(0, tag.find(' ')) + ">", gt);
    if (gt == std::string::npos || close == std::string::npos) return "";
    // Set only on success; a caller that loops must stop on "" or it would search from the same
    // place again.
    if (end) *end = close;
    // For "<id>ab</id>", gt is 3 and close is 6, so two characters are taken from position 4.
    return xml.substr(gt + 1, close - gt - 1);
}

// The caller must make sure that at + 3 is inside the string. Each byte goes through uint8_t first
// because char may be signed: 00 00 02 80 gives 2 * 256 + 128 = 640, whereas a sign-extended 0x80
// would overwrite the higher bytes.
uint32_t BigEndian32(const std::string& bytes, size_t at)
{
    return (uint32_t(uint8_t(bytes[at])) << 24) | (uint32_t(uint8_t(bytes[at + 1])) << 16) |
           (uint32_t(uint8_t(bytes[at + 2])) << 8) | uint32_t(uint8_t(bytes[at + 3]));
}

// A software centre shows the project's page, its developer, this release, and pictures of the
// game that its own test run drew (kept in the repository, named in the metadata).
TEST_F(InstalledFiles, MetainfoTellsAboutTheProject)
{
    const std::string xml = ReadFile(At(InstallLayout().sharedir, "metainfo/" + kAppId + ".metainfo.xml"));
    EXPECT_EQ(Element(xml, "url type=\"homepage\""), "https://github.com/quillmoor/quillmoor");
    EXPECT_NE(Element(xml, "developer_name"), "");
    EXPECT_NE(xml.find(std::string("<release version=\"") + QUILL_VERSION + "\" date=\"" + QUILL_RELEASE_DATE + "\""),
              std::string::npos)
        << "no release entry for " << QUILL_VERSION;

    const std::string base = "https://raw.githubusercontent.com/quillmoor/quillmoor/main/";
    int shots = 0;
    // Element moves at to the closing tag of the picture just read, so the next search finds the
    // following one. The break skips the increment, so shots counts only the pictures that were
    // checked.
    for (size_t at = 0;; ++shots) {
        size_t open = xml.find("<image type=\"source\"", at);
        if (open == std::string::npos) break;
        size_t tagEnd = xml.find('>', open);
        // The opening tag is kept for its width and height attributes, which Element does not
        // return.
        std::string tag = xml.substr(open, tagEnd - open);
        std::string url = Element(xml, "image", open, &at);
        // This must be fatal: it ends the loop when the element has no closing tag, and it
        // guarantees that substr below starts within the url.
        ASSERT_EQ(url.rfind(base, 0), 0u) << url;
        // What follows the base is the picture's path in the source tree.
        std::string png = ReadFile(std::string(QUILL_SOURCE_DIR) + "/" + url.substr(base.size()));
        // 24 bytes cover the signature (8), the chunk's length and type (8), and the width and
        // height (4 each) read below.
        ASSERT_GE(png.size(), 24u) << url << " is not in the repository";
        // The signature contains both CR LF and a lone LF, so a picture damaged by line-ending
        // conversion fails here.
        EXPECT_EQ(png.substr(0, 8), std::string("\x89PNG\r\n\x1a\n", 8)) << url;
        EXPECT_NE(tag.find("width=\"" + std::to_string(BigEndian32(png, 16)) + "\""), std::string::npos) << tag;
        EXPECT_NE(tag.find("height=\"" + std::to_string(BigEndian32(png, 20)) + "\""), std::string::npos) << tag;
        EXPECT_GE(BigEndian32(png, 16), 620u) << url << ": software centres want at least 620 pixels across";
    }
    EXPECT_GE(shots, 2);
}

// `man quillmoor` finds the page, which renders without a warning and names this version.
TEST_F(InstalledFiles, ManualPageIsInstalled)
{
    std::string page = At(InstallLayout().mandir, "man6/quillmoor.6");
    ASSERT_TRUE(IsRegularFile(page)) << page;
    EXPECT_EQ(ModeOf(page), 0644u);
    std::string text = ReadFile(page);
    EXPECT_EQ(text.find('@'), std::string::npos) << "a configure placeholder was left in it";
    EXPECT_NE(text.find(std::string(".TH QUILLMOOR 6 ") + QUILL_RELEASE_DATE + " \"Quillmoor " + QUILL_VERSION + "\""),
              std::string::npos);
    std::string out;
    // -z suppresses the formatted page and -ww turns on all warnings, so anything in out is a
    // diagnostic.
    EXPECT_EQ(RunProgram({"groff", "-man", "-Tutf8", "-ww", "-z", page}, {}, &out), 0) << out;
    EXPECT_EQ(out, "") << "groff warns";
    Env env;
    // MANPATH replaces the default search path, so a page already on the system cannot stand in
    // for the installed one. The fixed width and locale keep the rendering independent of the
    // terminal.
    env.set = {"MANPATH=" + At(InstallLayout().mandir), "MANWIDTH=80", "LC_ALL=C.UTF-8"};
    ASSERT_EQ(RunProgram({"man", "-P", "cat", "quillmoor"}, env, &out), 0) << out;
    for (const char* option : {"--setup", "--help", "--version"})
        EXPECT_NE(out.find(option), std::string::npos) << option << " is not explained:\n" << out;
}

// The documents name the project's licence and that of the fonts the pictures' glyphs come from.
TEST_F(InstalledFiles, DocumentsNameTheLicences)
{
    for (const char* name : {"README.md", "COPYRIGHT", "LICENSE"}) {
        const std::string path = At(InstallLayout().docdir, name);
        ASSERT_TRUE(IsRegularFile(path)) << path;
        EXPECT_EQ(ReadFile(path), ReadFile(std::string(QUILL_SOURCE_DIR) + "/" + name)) << name;
        EXPECT_EQ(ModeOf(path), 0644u) << path;
    }
    const std::string copyright = ReadFile(At(InstallLayout().docdir, "COPYRIGHT"));
    for (const char* words : {"Quillmoor", "GPL-3.0-or-later", "DejaVu Sans Bold", "Tex/Textx.bmp", "Bitstream Vera"})
        EXPECT_NE(copyright.find(words), std::string::npos) << words;

    // Software centres show the licence the AppStream file names: the one COPYRIGHT gives, with
    // the description itself under a licence that lets anyone reuse it.
    const std::string spdx = "SPDX-License-Identifier: ";
    const size_t at = copyright.find(spdx);
    ASSERT_NE(at, std::string::npos) << "COPYRIGHT names no SPDX licence";
    const std::string licence = copyright.substr(at + spdx.size(), copyright.find('\n', at) - at - spdx.size());
    const std::string xml = ReadFile(At(InstallLayout().sharedir, "metainfo/" + kAppId + ".metainfo.xml"));
    EXPECT_EQ(Element(xml, "project_license"), licence);
    EXPECT_EQ(Element(xml, "metadata_license"), "CC0-1.0");
    EXPECT_NE(copyright.find(kAppId + ".metainfo.xml"), std::string::npos)
        << "COPYRIGHT says nothing of the AppStream file";
    EXPECT_NE(copyright.find(Element(xml, "metadata_license")), std::string::npos)
        << "COPYRIGHT does not name the AppStream file's licence";
}

TEST_F(InstalledFiles, MetainfoValidatesAndNamesTheDesktopEntry)
{
    std::string metainfo = At(InstallLayout().sharedir, "metainfo/" + kAppId + ".metainfo.xml");
    ASSERT_TRUE(IsRegularFile(metainfo));
    std::string out;
    // --no-net leaves out the checks that would fetch the links, so the result does not depend on
    // a connection.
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
    // Names are relative to the data folder, so each serves for both the installed file and its
    // source in the build.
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
    for (int size : {16, 32, 48, 64, 128, 256, 512}) {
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

// The README's list of the installed files, for packagers: a component's name, then the path
// under the prefix, where a '*' stands for one name and a trailing '/' for a folder and all
// below it.
struct ListedFile {
    std::string component, path;
};

std::vector<ListedFile> ReadmeFileList()
{
    const std::vector<std::string> components = InstallComponents();
    std::vector<ListedFile> listed;
    std::istringstream readme(ReadFile(std::string(QUILL_SOURCE_DIR) + "/README.md"));
    for (std::string line; std::getline(readme, line);) {
        if (line.rfind("    ", 0) != 0) continue;
        std::istringstream words(line);
        ListedFile f;
        words >> f.component >> f.path;
        if (std::find(components.begin(), components.end(), f.component) != components.end() &&
            f.path.find('/') != std::string::npos)
            listed.push_back(f);
    }
    return listed;
}

bool Covers(const ListedFile& listed, const std::string& file)
{
    if (listed.path.back() == '/') return file.rfind(listed.path, 0) == 0;
    return fnmatch(listed.path.c_str(), file.c_str(), FNM_PATHNAME) == 0;
}

// A packager stages the files under DESTDIR, the whole or one component at a time: every file
// lands under the prefix where the README's list says, in the component it names, each
// component's files apart from the other's, and the two together are the whole install.
TEST(InstallStaging, EveryFileWhereTheReadmeSays)
{
    if (!LayoutIsDefault()) GTEST_SKIP() << "install folders are configured otherwise than by default";
    const std::vector<ListedFile> listed = ReadmeFileList();
    ASSERT_FALSE(listed.empty()) << "README.md lists no installed files";
    TempDir stage;
    std::string log;
    ASSERT_EQ(InstallInto("/usr", &log, stage.path + "/whole"), 0) << log;
    const std::vector<std::string> whole = FilesUnder(stage.path + "/whole");

    std::vector<std::string> together;
    for (const std::string& component : InstallComponents()) {
        const std::string root = stage.path + "/" + component;
        ASSERT_EQ(InstallInto("/usr", &log, root, component), 0) << log;
        const std::vector<std::string> files = FilesUnder(root);
        EXPECT_FALSE(files.empty()) << component << " installs nothing";
        for (const std::string& file : files) {
            ASSERT_EQ(file.rfind("usr/", 0), 0u) << file << " is outside the prefix";
            const std::string under = file.substr(4);
            const bool said = std::any_of(listed.begin(), listed.end(), [&](const ListedFile& l) {
                return l.component == component && Covers(l, under);
            });
            EXPECT_TRUE(said) << component << " installs " << under << ", which the README does not list there";
            EXPECT_EQ(std::count(together.begin(), together.end(), file), 0) << file << " is in two components";
        }
        for (const ListedFile& l : listed) {
            if (l.component != component) continue;
            const bool found = std::any_of(files.begin(), files.end(),
                                           [&](const std::string& file) { return Covers(l, file.substr(4)); });
            EXPECT_TRUE(found) << "the README lists " << l.path << " in " << component
                               << ", which installs no such file";
        }
        together.insert(together.end(), files.begin(), files.end());
    }
    std::sort(together.begin(), together.end());
    std::vector<std::string> inNone;
    std::set_difference(whole.begin(), whole.end(), together.begin(), together.end(), std::back_inserter(inNone));
    for (const std::string& file : inNone) ADD_FAILURE() << file << " is installed by no component";
    EXPECT_EQ(together.size(), whole.size()) << "the components together install more than the whole";

    // The launcher, whose programs and data are found from its own folder, and the desktop
    // entry are where a desktop finds them.
    EXPECT_TRUE(IsRegularFile(stage.path + "/whole/usr/bin/quillmoor"));
    EXPECT_TRUE(IsRegularFile(stage.path + "/whole/usr/share/applications/" + kAppId + ".desktop"));
}

}  // namespace

// Installed into a prefix, the five catalogues are under share/locale, and the launcher, the
// game and the dialog speak German under LANGUAGE=de with no locale of it installed (the game and
// the dialog find the catalogues from their own folder); the desktop files carry the translations.
TEST_F(InstalledFiles, TheProgramsSpeakTheDesktopsLanguage)
{
    for (const char* language : {"de", "es", "fr", "it", "pl"})
        EXPECT_TRUE(IsRegularFile(At(QUILL_INSTALL_LOCALEDIR, std::string(language) + "/LC_MESSAGES/quillmoor.mo")))
            << "no catalogue for " << language;
    const Env german{
        {"LANGUAGE=de"},
        {"LC_ALL", "LC_MESSAGES", "LANG", "DISPLAY", "WAYLAND_DISPLAY", "WAYLAND_SOCKET", "SDL_VIDEODRIVER"}};
    std::string out;
    EXPECT_EQ(RunProgram({At(InstallLayout().bindir, "quillmoor"), "--help"}, german, &out), 0) << out;
    EXPECT_EQ(out.rfind("Aufruf: quillmoor [--setup | --help | --version]\nStartet Quillmoor", 0), 0u) << out;
    EXPECT_NE(out.find("diese Hilfe zeigen und beenden"), std::string::npos) << out;

    // The game without its settings and without a display: the box's title and text on standard
    // error, in German.
    TempDir folder;
    EXPECT_EQ(RunProgram({At(InstallLayout().programdir, "Quillmoor")}, german, &out, 60, folder.path), 1) << out;
    EXPECT_NE(out.find("Fehler: Bitte w\xC3\xA4hle den Anzeigemodus in den 'Grafikeinstellungen'"), std::string::npos)
        << out;
    EXPECT_EQ(RunProgram({At(InstallLayout().programdir, "videosetup"), "--bogus"}, german, &out, 60, folder.path), 2)
        << out;
    EXPECT_EQ(out, "Aufruf: videosetup [--message TEXT]\n");

    const std::string entry = ReadFile(At(InstallLayout().sharedir, "applications/" + kAppId + ".desktop"));
    EXPECT_NE(entry.find("\nName[de]=Grafikeinstellungen\n"), std::string::npos) << entry;
    EXPECT_NE(entry.find("\nComment[pl]="), std::string::npos) << entry;
    const std::string xml = ReadFile(At(InstallLayout().sharedir, "metainfo/" + kAppId + ".metainfo.xml"));
    for (const char* language : {"de", "es", "fr", "it", "pl"})
        EXPECT_NE(xml.find(std::string("<summary xml:lang=\"") + language + "\">"), std::string::npos) << language;
}
