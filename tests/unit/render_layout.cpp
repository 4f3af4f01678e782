// render_layout.cpp -- the overlay's layout at a client size: positions as exact fractions of
// it, texts kept inside the client area and "LAUNCH" clear of the launch button.
#include <gtest/gtest.h>

#include <cstring>

#include "render/OverlayLayout.h"

namespace {

TEST(Layout, AFractionOfASizeIsTheExactProductTruncated)
{
    struct Case {
        float fraction;
        int size, pixels;
    };
    // 0.82f is 0.81999999..., 0.9f is 0.89999997...: their products fall just short of whole.
    for (const Case& c : {Case{0.82f, 800, 655}, Case{0.9f, 640, 575}, Case{0.94f, 800, 751}, Case{0.16f, 800, 127},
                          Case{0.92f, 1024, 942}, Case{0.0625f, 1024, 64}, Case{0.5f, 999, 499},
                          Case{0.995f, 1024, 1018}, Case{0.8f, 0, 0}}) {
        EXPECT_EQ(ScreenFraction(c.fraction, c.size), c.pixels) << c.fraction << " x " << c.size;
    }
}

const OverlayText* const kLabels[] = {&kScoreLabel,     &kIncomingLabel,  &kHoverLabels[0], &kHoverLabels[1],
                                      &kHoverLabels[2], &kHoverLabels[3], &kHoverLabels[4]};

int Glyphs(const OverlayText& t) { return (int)std::strlen(t.text); }

TEST(Layout, TextsThatFitKeepTheirPlaceTheOthersEndAtTheRightEnd)
{
    // On a wide client area every label fits where the layout puts it.
    for (const auto& [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (const OverlayText* t : kLabels)
            EXPECT_EQ(FittedTextX(*t, Glyphs(*t), w, h), OverlayTextX(*t, w)) << t->text << " at " << w << "x" << h;
    // At 1024 x 768 "SCORE" (819 + 5 x 42) would cross the edge; "INCOMING" (808 + 8 x 27)
    // just fits and stays.
    EXPECT_EQ(FittedTextX(kScoreLabel, 5, 1024, 768), 808);
    EXPECT_EQ(FittedTextX(kIncomingLabel, 8, 1024, 768), 808);
    // A counter of more digits moves left as it grows past the edge.
    EXPECT_EQ(FittedTextX(kLaunchCount, 1, 1024, 768), 983);
    EXPECT_EQ(FittedTextX(kLaunchCount, 3, 1024, 768), 1018 - 3 * 27);
}

TEST(Layout, LaunchEndsHalfAGlyphBeforeTheLaunchButton)
{
    struct Case {
        int w, h, button, x;
    };
    // The button at 0.92 W; the label (six glyphs of H / 30) then ends size / 2 before it. A
    // button far to the right leaves the label at its own place (0.85 W).
    for (const Case& c :
         {Case{640, 480, 588, 588 - 8 - 96}, Case{800, 600, 736, 736 - 10 - 120}, Case{1024, 768, 942, 942 - 12 - 150},
          Case{1024, 768, 1024 + 12, 870}, Case{1024, 768, 1020 + 12, 870}, Case{1024, 768, 1019 + 12, 869}}) {
        EXPECT_EQ(LaunchLabelX(c.w, c.h, c.button), c.x) << c.w << "x" << c.h << ", button at " << c.button;
    }
}

}  // namespace

TEST(Score, DigitsGrowToTheLeftFromAFixedRightEdge)
{
    // 1024 x 768: digits of size 38, right edge at 0.995 W = 1018.
    EXPECT_EQ(ScoreTextX(1024, 38, 1), 980);
    EXPECT_EQ(ScoreTextX(1024, 38, 2), 942);
    EXPECT_EQ(ScoreTextX(1024, 38, 3), 904);
    EXPECT_EQ(ScoreTextX(640, 24, 1), 612);
}
