// platform_icon.cpp -- the window class's icon: the generated 32-bit BMP keeps its size and its
// transparency; a missing, broken, special or over-large file leaves the class without an icon.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Files.h"
#include "platform/Platform.h"
#include "support/BmpFile.h"
#include "support/OutsideFiles.h"

namespace {

TEST(WindowIcon, GeneratedIconLoadsAsClassIcon)
{
    std::string path = std::string(QUILL_GAME_DIR) + "/" + kGameIconFile;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) GTEST_SKIP() << "no generated icon at " << path;
    std::fclose(f);
    PlatformInstance* inst = PlatformCurrentInstance();
    PlatformRegisterClass(inst, "Quillmoor", path.c_str());
    int w = 0, h = 0;
    EXPECT_TRUE(PlatformClassIcon(inst, &w, &h));
    EXPECT_EQ(w, 256);
    EXPECT_EQ(h, 256);
    PlatformUnregisterClass(inst, "Quillmoor");
    EXPECT_FALSE(PlatformClassIcon(inst, &w, &h));
}

TEST(WindowIcon, MissingOrBrokenFilesLeaveNoIcon)
{
    const std::string dir = testing::TempDir();
    const std::string cut = dir + "/cut.bmp", text = dir + "/text.bmp";
    std::vector<uint8_t> bmp = bmptest::Make(16, 16, 32);
    bmp.resize(bmp.size() / 2);
    ASSERT_TRUE(bmptest::Write(cut, bmp));
    ASSERT_TRUE(bmptest::Write(text, std::vector<uint8_t>{'n', 'o', 't', ' ', 'a', ' ', 'b', 'm', 'p'}));
    PlatformInstance* inst = PlatformCurrentInstance();
    for (const std::string& file : {std::string("/nonexistent/icon.bmp"), cut, text}) {
        SCOPED_TRACE(file);
        PlatformRegisterClass(inst, "Quillmoor", file.c_str());
        int w = 0, h = 0;
        EXPECT_FALSE(PlatformClassIcon(inst, &w, &h)) << "a missing or unreadable icon is no error";
        PlatformUnregisterClass(inst, "Quillmoor");
    }
}

// The icon is read only from a regular file within the limit: a FIFO nobody writes is refused
// without waiting for a writer, and so are a device and a good icon one byte too long; the
// same icon at exactly the limit is the class icon.
TEST(WindowIcon, OnlyRegularFilesWithinTheLimit)
{
    const std::string path = testing::TempDir() + "/quill_icon_outside.bmp";
    const std::vector<uint8_t> good = bmptest::Make(16, 16, 32);
    PlatformInstance* inst = PlatformCurrentInstance();
    int w = 0, h = 0;
    for (outside::Kind kind : outside::kAllKinds) {
        SCOPED_TRACE(outside::Name(kind));
        ASSERT_TRUE(outside::Make(path, kind, good, PLATFORM_MAX_ICON_BYTES));
        PlatformRegisterClass(inst, "Quillmoor", path.c_str());
        EXPECT_FALSE(PlatformClassIcon(inst, &w, &h));
        PlatformUnregisterClass(inst, "Quillmoor");
    }
    ASSERT_TRUE(outside::WritePadded(path, good, PLATFORM_MAX_ICON_BYTES));
    PlatformRegisterClass(inst, "Quillmoor", path.c_str());
    EXPECT_TRUE(PlatformClassIcon(inst, &w, &h));
    EXPECT_EQ(w, 16);
    EXPECT_EQ(h, 16);
    PlatformUnregisterClass(inst, "Quillmoor");
    std::remove(path.c_str());
}

// A small file whose header claims a picture far larger than itself gives no icon (and never
// the memory for that picture); the same header with its rows present is an icon.
TEST(WindowIcon, HeaderClaimingMoreThanTheFileGivesNoIcon)
{
    const std::string path = testing::TempDir() + "/quill_icon_claim.bmp";
    PlatformInstance* inst = PlatformCurrentInstance();
    struct Case {
        const char* name;
        int width, height;
        size_t keep;  // bytes of the real file kept, 0 for all
        bool icon;
    } cases[] = {
        {"4 x 4, whole", 4, 4, 0, true},
        {"4 x 4, top-down rows", 4, -4, 0, true},
        {"4 x 4, last row cut", 4, 4, 54 + 16 * 3 + 8, false},
        {"20000 x 20000 claimed in a small file", 20000, 20000, 54 + 64, false},
        {"70000 wide", 70000, 1, 54 + 64, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::vector<uint8_t> bmp = bmptest::Make(4, 4, 32);
        bmptest::Put32(bmp, 18, (uint32_t)c.width);
        bmptest::Put32(bmp, 22, (uint32_t)c.height);
        if (c.keep) bmp.resize(c.keep);
        ASSERT_TRUE(bmptest::Write(path, bmp));
        PlatformRegisterClass(inst, "Quillmoor", path.c_str());
        int w = 0, h = 0;
        EXPECT_EQ(PlatformClassIcon(inst, &w, &h), c.icon);
        PlatformUnregisterClass(inst, "Quillmoor");
    }
    std::remove(path.c_str());
}

}  // namespace
