// shell_settings.cpp -- the display settings file: the 16-byte little-endian record (short images
// decode with zeros), any non-zero flag byte, random files, what counts as missing (any file but
// one of exactly 16 bytes), the smallest size.
#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cmath>
#include <filesystem>
#include <functional>
#include <random>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "shell/Window.h"
#include "shell/Settings.h"
#include "support/OutsideFiles.h"
#include "support/SettingsFile.h"

namespace {

std::vector<unsigned char> Record(int32_t w, int32_t h, uint8_t full, uint8_t bump, int32_t bits)
{
    return SettingsRecord(w, h, full, bump, bits, 0xAB);  // padding bytes are never read
}

DisplaySettings ReadFile(const std::vector<unsigned char>& bytes)
{
    std::string path = std::string(::testing::TempDir()) + "quill_video_" + std::to_string(getpid()) + ".qm";
    std::FILE* f = std::fopen(path.c_str(), "wb");
    EXPECT_NE(f, nullptr);
    if (!bytes.empty()) std::fwrite(bytes.data(), 1, bytes.size(), f);
    std::fclose(f);
    f = std::fopen(path.c_str(), "rb");
    DisplaySettings s = ReadDisplaySettings(f);
    std::fclose(f);
    std::remove(path.c_str());
    return s;
}

}  // namespace

TEST(DisplaySettingsFile, ReadsTheRecordLittleEndian)
{
    DisplaySettings s = ReadFile(Record(1024, 768, 1, 0, 32));
    EXPECT_EQ(s.width, 1024);
    EXPECT_EQ(s.height, 768);
    EXPECT_EQ(s.fullScreen, 1);
    EXPECT_EQ(s.bumpMapping, 0);
    EXPECT_EQ(s.colorBits, 32);
    s = ReadFile(Record(-1, 0x12345678, 0, 7, 16));
    EXPECT_EQ(s.width, -1);
    EXPECT_EQ(s.height, 0x12345678);
    EXPECT_EQ(s.bumpMapping, 7);
    EXPECT_EQ(s.colorBits, 16);
}

TEST(DisplaySettingsFile, AnyNonZeroFlagByteCounts)
{
    for (int v : {1, 2, 0x80, 0xFF}) {
        DisplaySettings s = ReadFile(Record(640, 480, (uint8_t)v, (uint8_t)v, 32));
        EXPECT_NE(s.fullScreen, 0) << v;
        EXPECT_NE(s.bumpMapping, 0) << v;
    }
}

// The decoder: a shorter image leaves the fields it lacks at zero; bytes past 16 are not read.
TEST(DisplaySettingsFile, ShortFilesReadAsZeros)
{
    std::vector<unsigned char> full = Record(800, 600, 1, 1, 16);
    struct {
        size_t size;
        int32_t w, h;
        int full, bump;
        int32_t bits;
    } cases[] = {
        {0, 0, 0, 0, 0, 0},     {2, 800 & 0xFFFF, 0, 0, 0, 0}, {4, 800, 0, 0, 0, 0},     {8, 800, 600, 0, 0, 0},
        {9, 800, 600, 1, 0, 0}, {12, 800, 600, 1, 1, 0},       {13, 800, 600, 1, 1, 16}, {16, 800, 600, 1, 1, 16},
    };
    for (auto c : cases) {
        DisplaySettings s = ReadFile(std::vector<unsigned char>(full.begin(), full.begin() + c.size));
        EXPECT_EQ(s.width, c.w) << c.size;
        EXPECT_EQ(s.height, c.h) << c.size;
        EXPECT_EQ(s.fullScreen, c.full) << c.size;
        EXPECT_EQ(s.bumpMapping, c.bump) << c.size;
        EXPECT_EQ(s.colorBits, c.bits) << c.size;
    }
    std::vector<unsigned char> longer = full;
    longer.insert(longer.end(), 100, 0x55);
    EXPECT_EQ(ReadFile(longer).colorBits, 16);
    EXPECT_EQ(ReadDisplaySettings(nullptr).width, 0);
}

// Random files of 0 to 40 bytes: the decoded record is always exactly the file's first bytes.
TEST(DisplaySettingsFuzz, RandomFilesDecodeExactly)
{
    std::mt19937 rng(161216);
    const int kInputs = 2000;
    for (int i = 0; i < kInputs; i++) {
        std::vector<unsigned char> b(rng() % 41);
        for (auto& x : b) x = (unsigned char)rng();
        DisplaySettings s = DecodeDisplaySettings(b.data(), b.size());
        unsigned char want[16] = {};
        for (size_t k = 0; k < 16 && k < b.size(); k++) want[k] = b[k];
        auto le = [&](int at) {
            return (int32_t)(want[at] | want[at + 1] << 8 | want[at + 2] << 16 | (uint32_t)want[at + 3] << 24);
        };
        ASSERT_EQ(s.width, le(0));
        ASSERT_EQ(s.height, le(4));
        ASSERT_EQ(s.fullScreen, want[8]);
        ASSERT_EQ(s.bumpMapping, want[9]);
        ASSERT_EQ(s.colorBits, le(12));
    }
    std::printf("settings fuzz: %d inputs\n", kInputs);
}

// The file is read only when it is a regular file of exactly the record's 16 bytes: a FIFO
// nobody writes is refused without waiting for a writer, and so are a device, a folder, a file of
// 8 bytes (the launcher refuses it too) and the record with one byte more; each counts as missing,
// leaves the record untouched and, being there, is said on standard error. A file that is not
// there at all says nothing beyond the game's box.
TEST(DisplaySettingsFile, LoadsOnlyARegularFileOfExactlyTheRecord)
{
    const std::string path = std::string(::testing::TempDir()) + "quill_video_outside_" + std::to_string(getpid());
    const std::vector<unsigned char> good = Record(800, 600, 1, 0, 32);
    const DisplaySettings untouched = DecodeDisplaySettings(Record(1, 2, 3, 4, 5).data(), 16);
    struct Case {
        const char* what;
        std::function<bool()> make;
    };
    const Case cases[] = {
        {"a FIFO", [&] { return outside::Make(path, outside::FIFO, good, DISPLAY_SETTINGS_FILE_BYTES); }},
        {"a device", [&] { return outside::Make(path, outside::DEVICE, good, DISPLAY_SETTINGS_FILE_BYTES); }},
        {"17 bytes", [&] { return outside::Make(path, outside::OVER_LIMIT, good, DISPLAY_SETTINGS_FILE_BYTES); }},
        {"8 bytes", [&] { return outside::WritePadded(path, {good.begin(), good.begin() + 8}, 8); }},
        {"empty", [&] { return outside::WritePadded(path, {}, 0); }},
        {"a folder", [&] { return mkdir(path.c_str(), 0755) == 0; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(c.make());
        DisplaySettings s = untouched;
        ::testing::internal::CaptureStderr();
        EXPECT_FALSE(LoadDisplaySettings(path.c_str(), &s));
        const std::string said = ::testing::internal::GetCapturedStderr();
        EXPECT_EQ(said.rfind("Quillmoor: " + path + " is not used: ", 0), 0u) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
        EXPECT_EQ(s.width, 1);
        EXPECT_EQ(s.colorBits, 5);
        std::error_code ec;
        std::filesystem::remove(path, ec);
    }
    DisplaySettings s = untouched;
    ::testing::internal::CaptureStderr();
    EXPECT_FALSE(LoadDisplaySettings("/nonexistent/video.qm", &s));
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "");
    ASSERT_TRUE(outside::WritePadded(path, good, DISPLAY_SETTINGS_FILE_BYTES));
    ASSERT_TRUE(LoadDisplaySettings(path.c_str(), &s));
    EXPECT_EQ(s.width, 800);
    EXPECT_EQ(s.height, 600);
    EXPECT_EQ(s.colorBits, 32);
    std::remove(path.c_str());
}

// The smallest size the game opens is 320 x 240, in either direction alone.
TEST(DisplaySettingsFile, SizesBelow320x240AreNotUsable)
{
    struct {
        int32_t w, h;
        bool usable;
    } cases[] = {
        {320, 240, true},   {640, 480, true},   {100000, 100000, true},  {319, 240, false},
        {320, 239, false},  {0, 0, false},      {1, 1, false},           {-640, 480, false},
        {640, -480, false}, {4000, 200, false}, {INT32_MIN, 480, false},
    };
    for (auto c : cases) {
        DisplaySettings s = DecodeDisplaySettings(Record(c.w, c.h, 0, 0, 32).data(), 16);
        EXPECT_EQ(DisplaySizeUsable(s), c.usable) << c.w << " x " << c.h;
    }
}

// The desktop's own resolution is the record 0 x 0 in full screen; the same size in a window is
// still too small, and so is any other size below 320 x 240 in full screen.
TEST(DisplaySettingsFile, TheDesktopsOwnResolution)
{
    struct {
        int32_t w, h;
        uint8_t full;
        bool desktop, usable;
    } cases[] = {
        {0, 0, 1, true, true},     {0, 0, 0xFF, true, true},  {0, 0, 0, false, false},    {0, 240, 1, false, false},
        {320, 0, 1, false, false}, {-1, -1, 1, false, false}, {640, 480, 1, false, true},
    };
    for (auto c : cases) {
        DisplaySettings s = DecodeDisplaySettings(Record(c.w, c.h, c.full, 0, 32).data(), 16);
        EXPECT_EQ(DesktopFullScreen(s), c.desktop) << c.w << " x " << c.h << " full " << (int)c.full;
        EXPECT_EQ(DisplaySizeUsable(s), c.usable) << c.w << " x " << c.h << " full " << (int)c.full;
    }
    // What the game plays at in place of a refused mode, and writes for the next start.
    DisplaySettings refused = DecodeDisplaySettings(Record(1024, 768, 1, 1, 16).data(), 16);
    unsigned char bytes[DISPLAY_RECORD_BYTES];
    EncodeDisplaySettings(DesktopSettingsFor(refused), bytes);
    EXPECT_EQ(std::vector<unsigned char>(bytes, bytes + 16), SettingsRecord(0, 0, 1, 1, 32));
}

// Xft.dpi over 96, the nearest whole number with a half rounding down, never below 1.
TEST(DisplaySettingsFile, TheDesktopsScaleFromItsFontResolution)
{
    const std::pair<double, int> cases[] = {{96, 1},  {0, 1},   {-192, 1}, {120, 1}, {144, 1}, {145, 2},
                                            {168, 2}, {192, 2}, {240, 2},  {241, 3}, {288, 3}, {1e9, 16}};
    for (auto c : cases) EXPECT_EQ(DesktopScaleFromDpi(c.first), c.second) << c.first;
    EXPECT_EQ(DesktopScaleFromDpi(std::nan("")), 1);
}
