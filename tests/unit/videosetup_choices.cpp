// videosetup_choices.cpp -- the setup dialog's decisions without a window: what the controls
// hold, the record OK builds, the file it writes and the start of the game.
#include "Choices.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace fs = std::filesystem;

static std::vector<unsigned char> Bytes(const SettingsRecord& record)
{
    std::vector<unsigned char> out(SETTINGS_FILE_SIZE, 0xee);
    EncodeSettings(record, out.data());
    return out;
}

namespace {

// ---- the displays the dialog meets ---------------------------------------------------------

// Xorg with the dummy driver: a desktop of 1024 x 768 whose other modes are the classic two.
DisplayFacts DummyXorg()
{
    DisplayFacts d;
    d.desktopWidth = 1024;
    d.desktopHeight = 768;
    d.modes = {{1024, 768}, {800, 600}, {640, 480}};
    d.windowAreaWidth = 1024;
    d.windowAreaHeight = 768;
    return d;
}

// Today's monitor: one native mode of 1920 x 1080 (twice, at two refresh rates) and the modes
// monitors list below it, a panel of 40 pixels on the desktop.
DisplayFacts Monitor1080()
{
    DisplayFacts d;
    d.desktopWidth = 1920;
    d.desktopHeight = 1080;
    d.modes = {{1920, 1080}, {1920, 1080}, {1280, 1024}, {1680, 1050}, {1280, 720},
               {1024, 768},  {800, 600},   {720, 400},   {640, 480},   {1280, 1024}};
    d.windowAreaWidth = 1920;
    d.windowAreaHeight = 1040;
    return d;
}

// A Wayland desktop at scale 2: it tells of no modes; windows have 1200 x 900 of its units.
DisplayFacts Wayland()
{
    DisplayFacts d;
    d.desktopWidth = 2400;
    d.desktopHeight = 1800;
    d.windowAreaWidth = 1200;
    d.windowAreaHeight = 900;
    return d;
}

using Sizes = std::vector<std::pair<int, int>>;

Sizes SizesOf(const std::vector<ResolutionEntry>& items)
{
    Sizes sizes;
    for (const ResolutionEntry& e : items) sizes.push_back({e.width, e.height});
    return sizes;
}

DialogControls Opened(const DisplayFacts& display, const SettingsRecord* saved = nullptr)
{
    DialogControls d;
    d.colorItems = {"left over"};
    InitDialog(d, display, saved);
    return d;
}

const std::vector<std::string> kFullScreenColors = {"Good (16-bit)", "Best (32-bit)"};
const std::vector<std::string> kDesktopColors = {"As desktop"};

}  // namespace

TEST(VideoSetupChoices, ClassicEntriesKeepTheirTextsAndTheBoxIsSpelledRight)
{
    EXPECT_STREQ(resolutions[0].text, "640x480       (good for slowest computers)");
    EXPECT_STREQ(resolutions[1].text, "800x600       (good for mid-range computers)");
    EXPECT_STREQ(resolutions[2].text, "1024x768     (for fast computers)");
    EXPECT_STREQ(FULL_SCREEN_TEXT, "Run in full screen (Recommended)");
    const auto items = FullScreenResolutions(DummyXorg());
    ASSERT_EQ(items.size(), 4u);
    EXPECT_EQ(items[0].text, "1024x768  (the desktop's own, no mode change)");
    for (int i = 0; i < RESOLUTION_COUNT; i++) EXPECT_EQ(items[1 + i].text, resolutions[i].text);
}

// Both forms of the resolution list on each display: in full screen the desktop's own first,
// the display's other modes from 640 x 480 up largest first, the classic entries it has last; in
// a window the larger usual sizes that fit largest first, then the classic entries that fit.
TEST(VideoSetupChoices, TheListsOfEachDisplay)
{
    struct Case {
        const char* name;
        DisplayFacts display;
        Sizes fullScreen, window;
    };
    DisplayFacts small = DummyXorg();
    small.windowAreaWidth = 600;  // no room even for 640 x 480: it is offered all the same
    small.windowAreaHeight = 400;
    const Sizes classic = {{640, 480}, {800, 600}, {1024, 768}};
    const Case cases[] = {
        {"dummy Xorg", DummyXorg(), {{0, 0}, {640, 480}, {800, 600}, {1024, 768}}, classic},
        // 1920 x 1080 rows do not fit the 1040 the panel leaves.
        {"1920x1080 monitor",
         Monitor1080(),
         {{0, 0}, {1680, 1050}, {1280, 1024}, {1280, 720}, {640, 480}, {800, 600}, {1024, 768}},
         {{1600, 900},
          {1440, 900},
          {1366, 768},
          {1280, 1024},
          {1280, 960},
          {1280, 800},
          {1280, 720},
          {1152, 864},
          {640, 480},
          {800, 600},
          {1024, 768}}},
        {"Wayland", Wayland(), {{0, 0}}, {{1152, 864}, {640, 480}, {800, 600}, {1024, 768}}},
        {"no room", small, {{0, 0}, {640, 480}, {800, 600}, {1024, 768}}, {{640, 480}}},
        {"nothing known", DisplayFacts(), {{0, 0}}, classic},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(SizesOf(FullScreenResolutions(c.display)), c.fullScreen);
        EXPECT_EQ(SizesOf(WindowResolutions(c.display)), c.window);
    }
    EXPECT_EQ(FullScreenResolutions(DisplayFacts())[0].text, "The desktop's own resolution  (no mode change)");
}

// Without usable settings the dialog opens at the desktop's own resolution, full screen, bump
// mapped, the colour list "As desktop" and disabled: nothing about the display changes.
TEST(VideoSetupChoices, OpensAtTheDesktopsOwnResolution)
{
    for (const DisplayFacts& display : {DummyXorg(), Monitor1080(), Wayland(), DisplayFacts()}) {
        const DialogControls d = Opened(display);
        EXPECT_EQ(d.resolution, 0);
        ASSERT_FALSE(d.resolutionItems.empty());
        EXPECT_TRUE(d.resolutionItems[0].Desktop());
        EXPECT_TRUE(d.fullScreen);
        EXPECT_TRUE(d.bumpMapping);
        EXPECT_EQ(d.colorItems, kDesktopColors);
        EXPECT_EQ(d.colorSelection, -1);
        EXPECT_FALSE(d.colorEnabled);
        const SettingsRecord r = BuildRecord(d);
        EXPECT_EQ(r.width, 0);
        EXPECT_EQ(r.height, 0);
        EXPECT_EQ(r.fullScreen, 1);
        EXPECT_EQ(r.bumpMapping, 1);
        EXPECT_EQ(r.colorBits, 32);
    }
}

// A usable "video.qm" preselects the settings in use; OK untouched writes them again, except
// where this display cannot give them: a mode it lacks becomes the desktop's own resolution, a
// window larger than the room the largest size within it.
TEST(VideoSetupChoices, OpensAtTheSettingsInUse)
{
    struct Case {
        const char* name;
        SettingsRecord saved;
        SettingsRecord ok;  // what OK untouched writes
        std::vector<std::string> colors;
    };
    const Case cases[] = {
        {"a window of 1280x720", {1280, 720, 0, 0, 32}, {1280, 720, 0, 0, 32}, kDesktopColors},
        {"a classic window", {1024, 768, 0, 1, 16}, {1024, 768, 0, 1, 32}, kDesktopColors},
        {"a mode of the display, 16-bit", {1280, 1024, 1, 0, 16}, {1280, 1024, 1, 0, 16}, kFullScreenColors},
        {"a classic mode, 15-bit", {800, 600, 1, 1, 15}, {800, 600, 1, 1, 16}, kFullScreenColors},
        {"a classic mode, 24-bit", {640, 480, 1, 1, 24}, {640, 480, 1, 1, 32}, kFullScreenColors},
        {"the desktop's own", {0, 0, 1, 0, 32}, {0, 0, 1, 0, 32}, kDesktopColors},
        {"a mode the display lacks", {1600, 1200, 1, 1, 16}, {0, 0, 1, 1, 32}, kDesktopColors},
        {"a window of no listed size", {1500, 1000, 0, 1, 32}, {1440, 900, 0, 1, 32}, kDesktopColors},
        {"a window larger than the room", {3840, 2160, 0, 1, 32}, {1600, 900, 0, 1, 32}, kDesktopColors},
        {"a window smaller than any", {400, 300, 0, 1, 32}, {640, 480, 0, 1, 32}, kDesktopColors},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const DialogControls d = Opened(Monitor1080(), &c.saved);
        EXPECT_EQ(d.fullScreen, c.saved.fullScreen != 0);
        EXPECT_EQ(d.bumpMapping, c.saved.bumpMapping != 0);
        EXPECT_EQ(d.colorItems, c.colors);
        EXPECT_EQ(d.colorEnabled, c.colors == kFullScreenColors);
        const SettingsRecord r = BuildRecord(d);
        EXPECT_EQ(r.width, c.ok.width);
        EXPECT_EQ(r.height, c.ok.height);
        EXPECT_EQ(r.fullScreen, c.ok.fullScreen);
        EXPECT_EQ(r.bumpMapping, c.ok.bumpMapping);
        EXPECT_EQ(r.colorBits, c.ok.colorBits);
    }
}

// What the player does before OK on the dummy Xorg (full screen: the desktop's own, 640x480,
// 800x600, 1024x768), and the record OK must write.
struct RecordCase {
    const char* name;
    std::function<void(DialogControls&)> play;
    SettingsRecord expected;
};

const RecordCase recordCases[] = {
    {"untouched", [](DialogControls&) {}, {0, 0, 1, 1, 32}},
    {"640x480", [](DialogControls& d) { ASSERT_TRUE(SelectResolution(d, 1)); }, {640, 480, 1, 1, 32}},
    {"full screen off: the largest window",
     [](DialogControls& d) { FullScreenClicked(d, false); },
     {1024, 768, 0, 1, 32}},
    {"full screen off after choosing 16-bit",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 2));
         ASSERT_TRUE(SelectColor(d, 0));
         FullScreenClicked(d, false);
     },
     {800, 600, 0, 1, 32}},
    {"Good (16-bit)",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 1));
         ASSERT_TRUE(SelectColor(d, 0));
     },
     {640, 480, 1, 1, 16}},
    {"Good then Best",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 1));
         ASSERT_TRUE(SelectColor(d, 0));
         ASSERT_TRUE(SelectColor(d, 1));
     },
     {640, 480, 1, 1, 32}},
    {"16-bit forgotten by unchecking and checking",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 1));
         ASSERT_TRUE(SelectColor(d, 0));
         FullScreenClicked(d, false);
         FullScreenClicked(d, true);
     },
     {640, 480, 1, 1, 32}},
    {"16-bit forgotten by the desktop's own and back",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 3));
         ASSERT_TRUE(SelectColor(d, 0));
         ASSERT_TRUE(SelectResolution(d, 0));
         EXPECT_FALSE(SelectColor(d, 0)) << "the desktop's colours";
         ASSERT_TRUE(SelectResolution(d, 3));
     },
     {1024, 768, 1, 1, 32}},
    {"16-bit kept from one mode to another",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 3));
         ASSERT_TRUE(SelectColor(d, 0));
         ASSERT_TRUE(SelectResolution(d, 2));
     },
     {800, 600, 1, 1, 16}},
    {"1024x768 16-bit no bump mapping",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 3));
         ASSERT_TRUE(SelectColor(d, 0));
         d.bumpMapping = false;
     },
     {1024, 768, 1, 0, 16}},
    {"a window and back: the size is kept",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 2));
         FullScreenClicked(d, false);
         FullScreenClicked(d, true);
     },
     {800, 600, 1, 1, 32}},
    {"windowed list cannot be chosen",
     [](DialogControls& d) {
         FullScreenClicked(d, false);
         EXPECT_FALSE(SelectColor(d, 0));
     },
     {1024, 768, 0, 1, 32}},
    {"a resolution the list lacks is refused",
     [](DialogControls& d) {
         ASSERT_TRUE(SelectResolution(d, 2));
         EXPECT_FALSE(SelectResolution(d, 4));
         EXPECT_FALSE(SelectResolution(d, -1));
     },
     {800, 600, 1, 1, 32}},
};

TEST(VideoSetupChoices, RecordForOk)
{
    for (const RecordCase& c : recordCases) {
        SCOPED_TRACE(c.name);
        DialogControls d = Opened(DummyXorg());
        c.play(d);
        SettingsRecord r = BuildRecord(d);
        EXPECT_EQ(r.width, c.expected.width);
        EXPECT_EQ(r.height, c.expected.height);
        EXPECT_EQ(r.fullScreen, c.expected.fullScreen);
        EXPECT_EQ(r.bumpMapping, c.expected.bumpMapping);
        EXPECT_EQ(r.colorBits, c.expected.colorBits);
    }
}

TEST(VideoSetupChoices, UncheckingShowsAsDesktopDisabledAndCheckingRefillsWithBest)
{
    DialogControls d = Opened(DummyXorg());
    ASSERT_TRUE(SelectResolution(d, 1));
    EXPECT_EQ(d.colorItems, kFullScreenColors);
    EXPECT_EQ(d.colorSelection, 1);
    ASSERT_TRUE(SelectColor(d, 0));

    FullScreenClicked(d, false);
    EXPECT_FALSE(d.fullScreen);
    EXPECT_EQ(SizesOf(d.resolutionItems), SizesOf(WindowResolutions(DummyXorg())));
    EXPECT_EQ(d.colorItems, kDesktopColors);
    EXPECT_EQ(d.colorSelection, -1);
    EXPECT_FALSE(d.colorEnabled);

    FullScreenClicked(d, true);
    EXPECT_TRUE(d.fullScreen);
    EXPECT_EQ(SizesOf(d.resolutionItems), SizesOf(FullScreenResolutions(DummyXorg())));
    EXPECT_EQ(d.colorItems, kFullScreenColors);
    EXPECT_EQ(d.colorSelection, 1);
    EXPECT_TRUE(d.colorEnabled);
}

TEST(VideoSetupChoices, SetListItemsAppendsWithoutClearing)
{
    DialogControls d;
    SetListItems(d, 0);
    SetListItems(d, 7);
    EXPECT_EQ(d.colorItems, (std::vector<std::string>{"As desktop", "Good (16-bit)", "Best (32-bit)"}));
}

// Which files count as the settings in use: those the launcher starts the game with.
TEST(VideoSetupChoices, OnlyAUsableFileIsRead)
{
    struct Case {
        const char* name;
        std::vector<unsigned char> bytes;
        bool usable;
    };
    auto file = [](int32_t w, int32_t h, uint8_t full, int32_t bits) { return Bytes({w, h, full, 1, bits}); };
    std::vector<unsigned char> longer = file(640, 480, 0, 32), shorter = longer;
    longer.push_back(0);
    shorter.resize(12);
    const Case cases[] = {
        {"a window", file(640, 480, 0, 32), true},
        {"the smallest", file(320, 240, 0, 0), true},
        {"the desktop's own", file(0, 0, 1, 32), true},
        {"a mode", file(1024, 768, 1, 16), true},
        {"0 x 0 in a window", file(0, 0, 0, 32), false},
        {"too small", file(319, 240, 0, 32), false},
        {"negative", file(-640, 480, 0, 32), false},
        {"too large", file(16385, 480, 0, 32), false},
        {"full screen, 8 bits", file(640, 480, 1, 8), false},
        {"the desktop's own, 0 bits", file(0, 0, 1, 0), false},
        {"short", shorter, false},
        {"long", longer, false},
        {"empty", {}, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        SettingsRecord r{1, 2, 3, 4, 5};
        EXPECT_EQ(DecodeUsableSettings(c.bytes, &r), c.usable);
        if (c.usable) {
            EXPECT_EQ(Bytes(r), c.bytes) << "read back as written";
        }
    }
}

TEST(VideoSetupChoices, EncodesTheSixteenLittleEndianBytes)
{
    EXPECT_EQ(Bytes({640, 480, 1, 1, 32}),
              (std::vector<unsigned char>{0x80, 0x02, 0, 0, 0xe0, 0x01, 0, 0, 1, 1, 0, 0, 32, 0, 0, 0}));
    EXPECT_EQ(Bytes({1024, 768, 0, 0, 16}),
              (std::vector<unsigned char>{0x00, 0x04, 0, 0, 0x00, 0x03, 0, 0, 0, 0, 0, 0, 16, 0, 0, 0}));
}

// A scratch folder of its own for each test, removed afterwards.
class VideoSetupFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        char name[] = "/tmp/videosetup-unit-XXXXXX";
        ASSERT_NE(mkdtemp(name), nullptr);
        dir = name;
    }
    void TearDown() override
    {
        std::error_code ec;
        fs::permissions(dir, fs::perms::owner_all, ec);
        fs::remove_all(dir, ec);
    }
    std::string Path(const char* name) const { return dir + "/" + name; }
    static std::vector<unsigned char> Read(const std::string& path)
    {
        std::ifstream in(path, std::ios::binary);
        return std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {});
    }
    // Writes a record to `path` in a child process that first runs `prepare` (a limit or
    // another user stays in the child). Returns 0 when the write failed, 1 when it was
    // reported done, 2 when `prepare` failed; *error gets the child's sentence.
    static int WriteInChild(const std::string& path, const std::function<bool()>& prepare, std::string* error)
    {
        int pipeFds[2];
        if (pipe(pipeFds) != 0) return -1;
        pid_t child = fork();
        if (child == 0) {
            close(pipeFds[0]);
            if (!prepare()) _exit(2);
            std::vector<unsigned char> bytes = Bytes({640, 480, 1, 1, 32});
            std::string text;
            bool written = WriteSettingsFile(path.c_str(), bytes.data(), &text);
            if (write(pipeFds[1], text.data(), text.size()) < 0) _exit(3);
            _exit(written ? 1 : 0);
        }
        close(pipeFds[1]);
        char buffer[256];
        ssize_t n;
        while ((n = read(pipeFds[0], buffer, sizeof buffer)) > 0) error->append(buffer, (size_t)n);
        close(pipeFds[0]);
        int status = 0;
        waitpid(child, &status, 0);
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    // The names in the folder, sorted: what a write left behind.
    std::vector<std::string> Names() const
    {
        std::vector<std::string> names;
        for (const fs::directory_entry& e : fs::directory_iterator(dir)) names.push_back(e.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string dir;
};

TEST_F(VideoSetupFiles, WritesExactlyTheRecordOverALongerFile)
{
    std::string path = Path("video.qm");
    {
        std::ofstream old(path, std::ios::binary);
        old << std::string(100, 'x');
    }
    std::vector<unsigned char> bytes = Bytes({800, 600, 0, 1, 32});
    std::string error;
    ASSERT_TRUE(WriteSettingsFile(path.c_str(), bytes.data(), &error)) << error;
    EXPECT_EQ(Read(path), bytes);
}

// Places the file cannot be written: each must fail with a sentence naming the file, leave
// what stood there as it was, and leave no file of its own behind.
TEST_F(VideoSetupFiles, ReportsEveryFailureToWrite)
{
    std::vector<unsigned char> bytes = Bytes({640, 480, 1, 1, 32});

    struct Case {
        const char* name;
        std::string path;
    };
    fs::create_directory(Path("video.qm"));  // a folder in the file's place
    std::ofstream(Path("video.qm") + "/keep") << "kept";
    std::vector<Case> cases = {
        {"folder in the way", Path("video.qm")},
        {"missing folder", Path("gone/video.qm")},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::string error;
        EXPECT_FALSE(WriteSettingsFile(c.path.c_str(), bytes.data(), &error));
        EXPECT_NE(error.find("video.qm"), std::string::npos) << error;
    }
    EXPECT_EQ(Read(Path("video.qm") + "/keep"), (std::vector<unsigned char>{'k', 'e', 'p', 't'}));
    EXPECT_EQ(Names(), std::vector<std::string>{"video.qm"});
}

// A write that fails part way (here a file size limit, as a full disk would) keeps the old
// settings whole, reports the failure and leaves no half-written file behind.
TEST_F(VideoSetupFiles, AFailedWriteKeepsTheOldFileWhole)
{
    const std::vector<unsigned char> earlier = Bytes({1024, 768, 0, 0, 16});
    {
        std::ofstream old(Path("video.qm"), std::ios::binary);
        old.write((const char*)earlier.data(), (std::streamsize)earlier.size());
    }
    std::string error;
    int result = WriteInChild(
        Path("video.qm"),
        [] {
            signal(SIGXFSZ, SIG_IGN);  // the write then fails with EFBIG instead of ending the process
            struct rlimit limit = {8, 8};
            return setrlimit(RLIMIT_FSIZE, &limit) == 0;
        },
        &error);
    EXPECT_EQ(result, 0) << "1: the write was reported as done";
    EXPECT_NE(error.find("video.qm"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EFBIG)), std::string::npos) << error;
    EXPECT_EQ(Read(Path("video.qm")), earlier);
    EXPECT_EQ(Names(), std::vector<std::string>{"video.qm"});
}

// Whatever stands at the name is replaced by the new record and never followed or opened: a
// link's target keeps its content, a dangling link creates nothing where it points, a FIFO
// nobody reads and a link to a device are replaced without waiting.
TEST_F(VideoSetupFiles, ReplacesWhatStandsThereWithoutFollowingIt)
{
    const std::vector<unsigned char> bytes = Bytes({800, 600, 0, 1, 32});
    const std::string target = Path("target"), path = Path("video.qm");
    struct Case {
        const char* name;
        std::function<void()> make;
    } cases[] = {
        {"a link to a file",
         [&] {
             std::ofstream(target) << "someone else's file";
             fs::create_symlink(target, path);
         }},
        {"a dangling link", [&] { fs::create_symlink(Path("elsewhere"), path); }},
        {"a FIFO", [&] { ASSERT_EQ(mkfifo(path.c_str(), 0644), 0); }},
        {"a link to /dev/full", [&] { fs::create_symlink("/dev/full", path); }},
        {"a read-only file",
         [&] {
             std::ofstream(path) << "old";
             fs::permissions(path, fs::perms::owner_read);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.make();
        std::string error;
        ASSERT_TRUE(WriteSettingsFile(path.c_str(), bytes.data(), &error)) << error;
        EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(path)));
        EXPECT_EQ(Read(path), bytes);
        EXPECT_FALSE(fs::exists(Path("elsewhere")));
        if (fs::exists(target)) {
            std::ifstream in(target);
            std::string text((std::istreambuf_iterator<char>(in)), {});
            EXPECT_EQ(text, "someone else's file");
            fs::remove(target);
        }
        EXPECT_EQ(Names(), std::vector<std::string>{"video.qm"});
        fs::remove(path);
    }
}

// The record gets the mode any new file of the player's gets: readable by all under the usual
// mask, whatever mode the file it replaces had.
TEST_F(VideoSetupFiles, TheRecordHasTheModeOfANewFile)
{
    const std::string path = Path("video.qm");
    std::ofstream(path) << "old";
    fs::permissions(path, fs::perms::owner_read | fs::perms::owner_write);
    const mode_t old = umask(022);
    std::string error;
    const bool written = WriteSettingsFile(path.c_str(), Bytes({640, 480, 1, 1, 32}).data(), &error);
    umask(old);
    ASSERT_TRUE(written) << error;
    struct stat st;
    ASSERT_EQ(stat(path.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0644u);
}

// A folder the player may enter but not write in. Root is not bound by folder
// permissions, so as root the write is tried from a child running as "nobody".
TEST_F(VideoSetupFiles, ReadOnlyFolderIsReported)
{
    fs::permissions(dir, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec | fs::perms::others_read |
                             fs::perms::others_exec);
    if (geteuid() != 0) fs::permissions(dir, fs::perms::owner_read | fs::perms::owner_exec);
    std::string path = Path("video.qm");
    std::string error;
    int result = WriteInChild(
        path, [] { return geteuid() != 0 || (setgid(65534) == 0 && setuid(65534) == 0); }, &error);
    EXPECT_EQ(result, 0) << "2: could not become nobody, 1: the file was written";
    EXPECT_NE(error.find("video.qm"), std::string::npos) << error;
    EXPECT_NE(error.find(std::strerror(EACCES)), std::string::npos) << error;
    EXPECT_FALSE(fs::exists(path));
}

// Waits for a started program and returns its exit status.
static int Reap(pid_t pid)
{
    int status = 0;
    while (waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

// The game runs in the tool's place: the same process (whoever started the tool is the game's
// parent), no arguments, no shell, the default signal handling and only the standard three
// descriptors.
TEST_F(VideoSetupFiles, TheProgramTakesTheToolsPlaceWithoutArgumentsAndWithoutAShell)
{
    std::string game = Path("Quillmoor");
    {
        std::ofstream script(game);
        script << "#!/bin/sh\n"
                  "cd \"$(dirname \"$0\")\"\n"
                  "echo \"$# $$\" > started\n"
                  "ls /proc/$$/fd | wc -l > descriptors\n"
                  "grep SigIgn /proc/$$/status > ignored\n";
    }
    fs::permissions(game, fs::perms::owner_all);
    const int leaked = open(Path("leak").c_str(), O_WRONLY | O_CREAT, 0600);  // not close-on-exec
    ASSERT_GE(leaked, 0);
    pid_t pid = fork();
    if (pid == 0) {
        signal(SIGPIPE, SIG_IGN);  // as a toolkit may leave it
        std::string error;
        BecomeProgram(game.c_str(), &error);
        _exit(99);
    }
    close(leaked);
    ASSERT_GT(pid, 0);
    EXPECT_EQ(Reap(pid), 0);
    std::ifstream started(Path("started"));
    int args = -1;
    pid_t ran = 0;
    started >> args >> ran;
    EXPECT_EQ(args, 0);
    EXPECT_EQ(ran, pid) << "the game runs in the tool's own process";
    std::ifstream descriptors(Path("descriptors"));
    int open = 0;
    descriptors >> open;
    EXPECT_LE(open, 4) << "the standard three and the one ls reads the folder with";
    std::string ignored;
    std::getline(std::ifstream(Path("ignored")), ignored);
    const unsigned long long mask = std::strtoull(ignored.substr(ignored.find_first_of("0123456789abcdef")).c_str(),
                                                  nullptr, 16);
    EXPECT_EQ(mask & (1ull << (SIGPIPE - 1)), 0u) << "SIGPIPE at its default: " << ignored;

    // A name that a shell would split into two commands is only a file name here.
    std::string trick = game + ";touch " + Path("pwned");
    std::string error;
    EXPECT_FALSE(BecomeProgram(trick.c_str(), &error));
    EXPECT_FALSE(fs::exists(Path("pwned")));
}

// A program that cannot take the tool's place leaves the tool as it was, with a sentence.
TEST_F(VideoSetupFiles, ReportsAGameThatCannotStart)
{
    std::string missing = Path("Quillmoor");
    std::string error;
    EXPECT_FALSE(BecomeProgram(missing.c_str(), &error));
    EXPECT_NE(error.find("Quillmoor"), std::string::npos) << error;

    {
        std::ofstream notProgram(missing);
        notProgram << "#!/bin/sh\n";
    }
    // Not executable (this binds root too: no execute bit at all).
    fs::permissions(missing, fs::perms::owner_read | fs::perms::owner_write);
    error.clear();
    EXPECT_FALSE(BecomeProgram(missing.c_str(), &error));
    EXPECT_FALSE(error.empty());
}

// The tool's own files (its icon) are taken only when they are small regular files; nothing
// in their place can hold the tool (a FIFO would block an ordinary open for good).
TEST_F(VideoSetupFiles, SmallFilesAreReadWholeAndNothingElse)
{
    std::ofstream(Path("icon.png"), std::ios::binary) << std::string(1000, 'p');
    std::ofstream(Path("large.png"), std::ios::binary) << std::string(5000, 'p');
    ASSERT_EQ(mkfifo(Path("fifo.png").c_str(), 0644), 0);
    fs::create_directory(Path("folder.png"));
    struct Case {
        std::string path;
        bool read;
    } cases[] = {{Path("icon.png"), true},    {Path("large.png"), false}, {Path("fifo.png"), false},
                 {Path("folder.png"), false}, {"/dev/zero", false},       {Path("missing.png"), false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        std::vector<unsigned char> bytes = {1, 2, 3};
        EXPECT_EQ(ReadSmallFile(c.path.c_str(), 4096, &bytes), c.read);
        EXPECT_EQ(bytes.size(), c.read ? 1000u : 0u);
    }
}

TEST(VideoSetupChoices, TheGameIsTheProgramOfTheWorkingDirectory)
{
    EXPECT_STREQ(GAME_PROGRAM, "./Quillmoor");
    EXPECT_STREQ(SETTINGS_FILE, "video.qm");
}
