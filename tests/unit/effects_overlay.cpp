// effects_overlay.cpp -- the overlay's arithmetic: decimal counts, the screen bitmaps' squares.
#include <gtest/gtest.h>

#include <cstring>

#include "effects/Overlay.h"

namespace {

// Checks that NumToString gives the decimal digits and their count, and that a ScreenBitmap keeps
// what it is given: Set places and colours the square, IsInside tests a point against it, and Fade
// sets up the blink.
struct NumCase {
    int n;
    const char* digits;
};
class Num : public ::testing::TestWithParam<NumCase> {};

TEST_P(Num, WritesTheDigitsWithoutATerminator)
{
    char buf[15];
    // The fill makes a stray write visible: after "120", buf[3] must still be 'x', so a
    // terminating zero would fail.
    std::memset(buf, 'x', sizeof buf);
    int len = -1;
    NumToString(GetParam().n, buf, len);
    const int want = (int)std::strlen(GetParam().digits);
    EXPECT_EQ(len, want);
    EXPECT_EQ(std::string(buf, len), GetParam().digits);
    EXPECT_EQ(buf[want], 'x') << "nothing written after the digits";
}
INSTANTIATE_TEST_SUITE_P(Counts, Num,
                         ::testing::Values(NumCase{0, "0"}, NumCase{7, "7"}, NumCase{10, "10"}, NumCase{120, "120"},
                                           NumCase{2147483647, "2147483647"}));

TEST(ScreenBitmap, AllFourEdgesBelongToTheSquare)
{
    ScreenBitmap b{};
    const float c[4] = {1, 1, 1, 1};
    b.Set(942, 376, 76, c, 12, 1.0f, 0.4f);
    EXPECT_TRUE(b.IsInside(942, 376));
    EXPECT_TRUE(b.IsInside(942 + 76, 376 + 76));
    EXPECT_TRUE(b.IsInside(942, 376 + 76));
    EXPECT_TRUE(b.IsInside(942 + 76, 376));
    // A side of 76 from 942 reaches 1018 inclusive, so 1019 is the first x outside.
    EXPECT_FALSE(b.IsInside(942 + 77, 376));
    EXPECT_FALSE(b.IsInside(942, 375));
    EXPECT_FALSE(b.IsInside(941, 400));
    EXPECT_FALSE(b.IsInside(960, 376 + 77));
}

TEST(ScreenBitmap, SetCopiesEverythingButTheBlink)
{
    ScreenBitmap b{};
    float c[4] = {0.1f, 0.2f, 0.3f, 0.4f};
    b.Set(-5, -53, 163, c, 20, 1.0f, 0.4f);
    // Changed after Set: a bitmap that kept the pointer would now show 0.9.
    c[3] = 0.9f;
    EXPECT_EQ(b.x, -5);
    EXPECT_EQ(b.y, -53);
    EXPECT_EQ(b.side, 163);
    EXPECT_EQ(b.texture, 20);
    EXPECT_FLOAT_EQ(b.rgba[3], 0.4f) << "a copy of the colour";
    EXPECT_FLOAT_EQ(b.restAlpha, 1.0f);
    EXPECT_FLOAT_EQ(b.minAlpha, 0.4f);
    EXPECT_EQ(b.fadeCount, 0);
    b.Fade(3, 0.05f, -1);
    EXPECT_EQ(b.fadeCount, 3);
    EXPECT_FLOAT_EQ(b.fadeStep, 0.05f);
    EXPECT_EQ(b.fadeDir, -1);
    // Fade stores its count, step and direction without moving the alpha itself.
    EXPECT_FLOAT_EQ(b.rgba[3], 0.4f);
}

}  // namespace
