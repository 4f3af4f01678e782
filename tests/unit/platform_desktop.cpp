// platform_desktop.cpp -- the desktop's state without a display: what a state says of itself is
// checked (its screen holds its CRTCs, its ramps rise and show something); its file image
// round-trips and nothing but a whole, well-formed image reads; the file is written without
// following a link and never over a file that stands there, locked while its games run, grown in
// place; and a file that is not ours (a FIFO, a folder, a link) is never opened for good nor removed.
#include <gtest/gtest.h>

#include "platform/DesktopState.h"

#include "core/ByteOrder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

DesktopState Sample()
{
    DesktopState s;
    s.display = ":7";
    s.what = DESKTOP_MODE | DESKTOP_GAMMA;
    s.width = 1024;
    s.height = 768;
    s.widthMM = 270;
    s.heightMM = 203;
    DesktopCrtc on;
    on.crtc = 0x3e;
    on.mode = 0x5e;
    on.modeWidth = 1024;
    on.modeHeight = 768;
    on.x = 0;
    on.y = -5;
    on.rotation = 2;
    on.outputs = {0x4e, 0x4f};
    for (int c = 0; c < 3; c++)
        for (int k = 0; k < 256; k++) on.gamma.push_back((uint16_t)(k * 200 + c * 7));
    DesktopCrtc off;
    off.crtc = 0x3f;
    s.crtcs = {on, off};
    return s;
}

bool Same(const DesktopState& a, const DesktopState& b)
{
    if (a.display != b.display || a.what != b.what || a.width != b.width || a.height != b.height ||
        a.widthMM != b.widthMM || a.heightMM != b.heightMM || a.crtcs.size() != b.crtcs.size())
        return false;
    for (size_t i = 0; i < a.crtcs.size(); i++) {
        const DesktopCrtc &x = a.crtcs[i], &y = b.crtcs[i];
        if (x.crtc != y.crtc || x.mode != y.mode || x.modeWidth != y.modeWidth || x.modeHeight != y.modeHeight ||
            x.x != y.x || x.y != y.y || x.rotation != y.rotation || x.outputs != y.outputs || x.gamma != y.gamma)
            return false;
    }
    return true;
}

// A scratch folder, removed at the end.
struct Folder {
    std::string path;
    Folder()
    {
        char tmpl[] = "/tmp/quill_desktop_unit_XXXXXX";
        path = mkdtemp(tmpl);
    }
    ~Folder()
    {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string At(const char* name) const { return path + "/" + name; }
};

}  // namespace

TEST(DesktopStateFile, ImageRoundTrips)
{
    const DesktopState s = Sample();
    const std::vector<unsigned char> image = DesktopEncode(s);
    DesktopState back;
    ASSERT_TRUE(DesktopDecode(image.data(), image.size(), &back));
    EXPECT_TRUE(Same(s, back));
    DesktopState empty;
    const std::vector<unsigned char> none = DesktopEncode(empty);
    ASSERT_TRUE(DesktopDecode(none.data(), none.size(), &back));
    EXPECT_TRUE(Same(empty, back));
}

// Every shorter image (a file torn while it was written) and every spoilt field is refused, and
// the state handed in stays as it was.
TEST(DesktopStateFile, OnlyAWholeWellFormedImageReads)
{
    const std::vector<unsigned char> good = DesktopEncode(Sample());
    DesktopState untouched;
    untouched.display = "untouched";
    for (size_t n = 0; n < good.size(); n++) {
        DesktopState out = untouched;
        EXPECT_FALSE(DesktopDecode(good.data(), n, &out)) << n << " of " << good.size() << " bytes";
        EXPECT_EQ(out.display, "untouched");
    }
    // Offsets in the image of Sample(): the header, the name ":7", then the first CRTC.
    const size_t crtcCount = 30 + 2, firstCrtc = crtcCount + 4, outputs = firstCrtc + 28, gammaSteps = outputs + 4 + 8;
    struct Spoil {
        const char* what;
        size_t at;
        uint32_t value;
        int width;  // bytes written: 1, 2 or 4
    } spoils[] = {
        {"magic", 0, 'X', 1},
        {"version", 4, 2, 4},
        {"unknown bits of what is changed", 8, 4, 4},
        {"a name longer than the file", 28, 0xFFFF, 2},
        {"a name longer than 255", 28, 256, 2},
        {"more CRTCs than the file holds", crtcCount, 3, 4},
        {"more CRTCs than any display", crtcCount, kDesktopMaxCrtcs + 1, 4},
        {"outputs beyond the limit", outputs, kDesktopMaxOutputs + 1, 4},
        {"more outputs than the file holds", outputs, 3, 4},
        {"a ramp of one step", gammaSteps, 1, 4},
        {"a ramp beyond the limit", gammaSteps, kDesktopMaxGamma + 1, 4},
        {"a ramp longer than the file", gammaSteps, 257, 4},
    };
    for (const Spoil& s : spoils) {
        std::vector<unsigned char> bad = good;
        if (s.width == 1)
            bad[s.at] = (unsigned char)s.value;
        else if (s.width == 2)
            WriteLE16(&bad[s.at], s.value);
        else
            WriteLE32(&bad[s.at], s.value);
        DesktopState out = untouched;
        EXPECT_FALSE(DesktopDecode(bad.data(), bad.size(), &out)) << s.what;
        EXPECT_EQ(out.display, "untouched") << s.what;
    }
    std::vector<unsigned char> longer = good;
    longer.push_back(0);
    DesktopState out;
    EXPECT_FALSE(DesktopDecode(longer.data(), longer.size(), &out)) << "a byte after the state";
    EXPECT_FALSE(DesktopDecode(nullptr, 0, &out));
}

// The writer's file stays locked while it is open: a second start sees a running game, not a
// dead one; once the writer is gone the file reads back whole and can be removed.
TEST(DesktopStateFile, LockedWhileItsGameRuns)
{
    Folder f;
    const std::string path = f.At(DESKTOP_STATE_FILE);
    const int writer = DesktopWriteFile(path.c_str(), Sample());
    ASSERT_GE(writer, 0);
    DesktopState s;
    int fd = -1;
    EXPECT_EQ(DesktopReadFile(path.c_str(), &s, &fd), DESKTOP_FILE_BUSY);
    EXPECT_EQ(fd, -1);
    EXPECT_EQ(DesktopRecover(path.c_str(), nullptr), DESKTOP_STILL_RUNNING);
    EXPECT_TRUE(fs::exists(path));
    close(writer);
    ASSERT_EQ(DesktopReadFile(path.c_str(), &s, &fd), DESKTOP_FILE_OK);
    EXPECT_TRUE(Same(s, Sample()));
    DesktopRemoveFile(path.c_str(), fd);
    EXPECT_FALSE(fs::exists(path));
    EXPECT_EQ(DesktopRecover(path.c_str(), nullptr), DESKTOP_NOTHING);
    // No private file of the writer is left in the folder.
    EXPECT_TRUE(fs::is_empty(f.path));
}

// A link in the file's place is replaced, never written through; its target stays as it was.
TEST(DesktopStateFile, WritingReplacesALinkAndNeverFollowsIt)
{
    Folder f;
    const std::string path = f.At(DESKTOP_STATE_FILE), target = f.At("precious");
    std::ofstream(target) << "the player's own";
    ASSERT_EQ(symlink(target.c_str(), path.c_str()), 0);
    const int fd = DesktopWriteFile(path.c_str(), Sample());
    ASSERT_GE(fd, 0);
    close(fd);
    EXPECT_FALSE(fs::is_symlink(path));
    std::ifstream in(target);
    std::string text;
    std::getline(in, text);
    EXPECT_EQ(text, "the player's own");
    // A dangling link makes no file where it points either.
    const std::string dangling = f.At("nowhere");
    fs::remove(path);
    ASSERT_EQ(symlink(dangling.c_str(), path.c_str()), 0);
    const int fd2 = DesktopWriteFile(path.c_str(), Sample());
    ASSERT_GE(fd2, 0);
    close(fd2);
    EXPECT_FALSE(fs::exists(dangling));
}

// What sits in the file's place decides: nothing to do, not ours (left alone, and a FIFO never
// blocks), or ours but spoilt (removed). A whole file of a display this session cannot reach
// stays for a later start on that display.
TEST(DesktopStateFile, RecoveryByWhatIsInTheFilesPlace)
{
    const std::vector<unsigned char> good = DesktopEncode(Sample());
    struct Case {
        const char* what;
        std::function<void(const std::string&)> make;
        DesktopRecovery result;
        bool remains;
    };
    const Case cases[] = {
        {"nothing", [](const std::string&) {}, DESKTOP_NOTHING, false},
        {"a FIFO", [](const std::string& p) { mkfifo(p.c_str(), 0600); }, DESKTOP_BAD_FILE, true},
        {"a folder", [](const std::string& p) { fs::create_directory(p); }, DESKTOP_BAD_FILE, true},
        {"a link to a good file",
         [&](const std::string& p) {
             std::ofstream(p + ".real", std::ios::binary).write((const char*)good.data(), (long)good.size());
             symlink((p + ".real").c_str(), p.c_str());
         },
         DESKTOP_BAD_FILE, true},
        {"garbage", [](const std::string& p) { std::ofstream(p) << "not a state"; }, DESKTOP_BAD_FILE, false},
        {"an empty file", [](const std::string& p) { std::ofstream{p}; }, DESKTOP_BAD_FILE, false},
        {"larger than any state",
         [](const std::string& p) {
             std::ofstream{p};
             fs::resize_file(p, (uintmax_t)kDesktopMaxFile + 1);
         },
         DESKTOP_BAD_FILE, false},
        {"a good file of another display",
         [&](const std::string& p) {
             std::ofstream(p, std::ios::binary).write((const char*)good.data(), (long)good.size());
         },
         DESKTOP_NO_DISPLAY, true},
    };
    const char* display = std::getenv("DISPLAY");
    const std::string saved = display ? display : "";
    setenv("DISPLAY", ":99999", 1);  // not the sample's ":7"
    for (const Case& c : cases) {
        Folder f;
        const std::string path = f.At(DESKTOP_STATE_FILE);
        c.make(path);
        EXPECT_EQ(DesktopRecover(path.c_str(), nullptr), c.result) << c.what;
        std::error_code ec;
        EXPECT_EQ(fs::exists(fs::symlink_status(path, ec)), c.remains) << c.what;
    }
    if (display)
        setenv("DISPLAY", saved.c_str(), 1);
    else
        unsetenv("DISPLAY");
}

TEST(DesktopStateFile, DisplayNamesWithoutTheScreenNumber)
{
    struct {
        const char *a, *b;
        bool same;
    } cases[] = {
        {":0", ":0", true},   {":0", ":0.0", true},         {":0.1", ":0", true},    {":0", ":1", false},
        {":1", ":10", false}, {"host:0", "host:0.0", true}, {"host:0", ":0", false}, {"", "", false},
    };
    for (auto c : cases) EXPECT_EQ(DesktopSameDisplay(c.a, c.b), c.same) << c.a << " / " << c.b;
}

// A ramp a display may be left with rises and shows something; one bit flipped into an all-dark
// or falling ramp is refused.
TEST(DesktopStateChecks, ARampMustRiseAndShowSomething)
{
    std::vector<uint16_t> linear(256), dark(256, 0), flat(256, 30000), falling(256), dim(256), dip(256);
    for (int k = 0; k < 256; k++) {
        linear[k] = (uint16_t)(k * 257);
        falling[k] = (uint16_t)((255 - k) * 257);
        dim[k] = (uint16_t)(k * 15);  // tops out at 3825: below the darkest a display is left with
    }
    dip = linear;
    dip[100] = 0;
    struct {
        const char* what;
        const std::vector<uint16_t>& ramp;
        bool plausible;
    } cases[] = {
        {"linear", linear, true}, {"all dark", dark, false}, {"flat", flat, false},
        {"falling", falling, false}, {"dim", dim, false},   {"a dip", dip, false},
    };
    for (auto& c : cases) EXPECT_EQ(DesktopPlausibleRamp(c.ramp.data(), c.ramp.size()), c.plausible) << c.what;
    EXPECT_FALSE(DesktopPlausibleRamp(linear.data(), 1)) << "one step is no ramp";
}

// What a state says of itself is checked before any display is touched: the screen holds every
// lit CRTC as it is turned, something stays lit, the ramps are plausible. Only the parts asked
// for are judged.
TEST(DesktopStateChecks, AStateMustFitItsOwnScreen)
{
    struct Case {
        const char* what;
        std::function<void(DesktopState&)> change;
        uint32_t parts;
        bool consistent;
    };
    const Case cases[] = {
        {"as captured", [](DesktopState&) {}, DESKTOP_MODE | DESKTOP_GAMMA, true},
        {"a screen of 1 x 1", [](DesktopState& s) { s.width = s.height = 1; }, DESKTOP_MODE, false},
        {"a screen of 0 wide", [](DesktopState& s) { s.width = 0; }, DESKTOP_MODE, false},
        {"a bad screen, only the ramps asked for", [](DesktopState& s) { s.width = s.height = 1; }, DESKTOP_GAMMA, true},
        {"a CRTC past the right edge", [](DesktopState& s) { s.crtcs[0].x = 1; }, DESKTOP_MODE, false},
        {"a CRTC above the top", [](DesktopState& s) { s.crtcs[0].y = -5; }, DESKTOP_MODE, false},
        {"turned a quarter, it no longer fits", [](DesktopState& s) { s.crtcs[0].rotation = 2; }, DESKTOP_MODE, false},
        {"turned a quarter on a screen turned too",
         [](DesktopState& s) {
             s.crtcs[0].rotation = 2;
             std::swap(s.width, s.height);
         },
         DESKTOP_MODE, true},
        {"a mode on no output", [](DesktopState& s) { s.crtcs[0].outputs.clear(); }, DESKTOP_MODE, false},
        {"every output off",
         [](DesktopState& s) {
             s.crtcs[0].mode = 0;
             s.crtcs[0].outputs.clear();
         },
         DESKTOP_MODE, false},
        {"an all-dark green ramp",
         [](DesktopState& s) { std::fill(s.crtcs[0].gamma.begin() + 256, s.crtcs[0].gamma.begin() + 512, 0); },
         DESKTOP_GAMMA, false},
        {"an all-dark ramp, only the mode asked for",
         [](DesktopState& s) { std::fill(s.crtcs[0].gamma.begin(), s.crtcs[0].gamma.end(), 0); }, DESKTOP_MODE, true},
    };
    for (const Case& c : cases) {
        DesktopState s = Sample();
        s.crtcs[0].y = 0;
        s.crtcs[0].rotation = 1;
        c.change(s);
        std::string why;
        EXPECT_EQ(DesktopConsistent(s, c.parts, &why), c.consistent) << c.what;
        EXPECT_EQ(why.empty(), c.consistent) << c.what << ": " << why;
    }
}

// The file is written only where no regular file stands: a game's file (this display's or
// another's) is never replaced, and what cannot be written says why. `what` grows in place, on
// the very file the other games hold.
TEST(DesktopStateFile, WrittenOnlyWhereNoFileStandsAndGrownInPlace)
{
    Folder f;
    const std::string path = f.At(DESKTOP_STATE_FILE);
    const std::vector<unsigned char> other = DesktopEncode(Sample());
    std::ofstream(path, std::ios::binary).write((const char*)other.data(), (long)other.size());
    DesktopState mine = Sample();
    mine.display = ":8";
    errno = 0;
    EXPECT_EQ(DesktopWriteFile(path.c_str(), mine), -1);
    EXPECT_EQ(errno, EEXIST);
    std::ifstream in(path, std::ios::binary);
    EXPECT_EQ(std::vector<unsigned char>(std::istreambuf_iterator<char>(in), {}), other);
    fs::remove(path);

    fs::create_directory(path);
    EXPECT_EQ(DesktopWriteFile(path.c_str(), mine), -1) << "a folder in its place";
    EXPECT_NE(errno, 0);
    fs::remove(path);
    EXPECT_EQ(DesktopWriteFile(f.At("no-such-folder/desktop.qm").c_str(), mine), -1);
    EXPECT_EQ(errno, ENOENT);

    mine.what = DESKTOP_MODE;
    const int fd = DesktopWriteFile(path.c_str(), mine);
    ASSERT_GE(fd, 0);
    struct stat before;
    ASSERT_EQ(stat(path.c_str(), &before), 0);
    EXPECT_EQ(DesktopReadWhat(fd), (uint32_t)DESKTOP_MODE);
    EXPECT_TRUE(DesktopAddWhat(fd, DESKTOP_GAMMA));
    EXPECT_EQ(DesktopReadWhat(fd), (uint32_t)(DESKTOP_MODE | DESKTOP_GAMMA));
    struct stat after;
    ASSERT_EQ(stat(path.c_str(), &after), 0);
    EXPECT_EQ(before.st_ino, after.st_ino) << "the same file, not a new one";
    close(fd);
    DesktopState back;
    int rfd = -1;
    ASSERT_EQ(DesktopReadFile(path.c_str(), &back, &rfd), DESKTOP_FILE_OK);
    EXPECT_EQ(back.what, (uint32_t)(DESKTOP_MODE | DESKTOP_GAMMA));
    DesktopRemoveFile(path.c_str(), rfd);
    EXPECT_TRUE(fs::is_empty(f.path)) << "no private file left";
}
