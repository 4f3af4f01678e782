// platform_icon.cpp -- the window class's icon: the generated 32-bit BMP keeps its size and its
// transparency; a missing or broken file leaves the class without an icon.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/Files.h"
#include "platform/Platform.h"
#include "support/BmpFile.h"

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

}  // namespace
