// render_sizes.cpp -- the overlay and the preview at the setup dialog's three sizes, in a window
// and in full screen, and in a window cut to the display: where the screen bitmaps stand, that
// every text and all three preview balls lie whole inside the client area, and that what is
// drawn is where it is clicked. Every size's frame is kept in <build>/shots/sizes_*.png.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <cstring>
#include <string>
#include <sys/stat.h>
#include <tuple>
#include <vector>

#include "core/Globals.h"
#include "effects/Overlay.h"
#include "gl/render_support.h"
#include "platform/Platform.h"
#include "render/Draw.h"
#include "render/OverlayLayout.h"
#include "play/Scene.h"
#include "shell/WinProc.h"

namespace {

struct Size {
    int w, h;
};
const Size kSizes[] = {{640, 480}, {800, 600}, {1024, 768}};

// ---- where the screen bitmaps stand ------------------------------------------------------

struct Square {
    const ScreenBitmap* bitmap;
    const char* name;
    int x, y, side;
};

// Each position is the single-precision fraction times the client size, computed exactly and
// truncated: 0.82 x 800 is 655.99999..., so the music pair stands at 655, not 656.
TEST(ScreenBitmaps, StandAtTheExactProductOfFractionAndClientSize)
{
    struct Case {
        Size size;
        std::vector<Square> squares;
    };
    const Case cases[] = {
        {{640, 480},
         {{&sbLaunch, "launch", 588, 235, 48},
          {&sbHiScore, "hiscore", 499, 9, 40},
          {&sbNewGame, "newgame", 550, 9, 40},
          {&sbGameOver, "close", 601, 9, 40},
          {&sbSound, "sound", 575, 67, 40},
          {&sbSoundOff, "sound off", 575, 67, 40},
          {&sbMusic, "music", 524, 67, 40},
          {&sbMusicOff, "music off", 524, 67, 40},
          {&sbLogo, "logo", -3, -33, 102},
          {&sbMaster, "fade", 0, 0, 640}}},
        {{800, 600},
         {{&sbLaunch, "launch", 736, 294, 60},
          {&sbHiScore, "hiscore", 623, 11, 50},
          {&sbNewGame, "newgame", 688, 11, 50},
          {&sbGameOver, "close", 751, 11, 50},
          {&sbSound, "sound", 719, 84, 50},
          {&sbSoundOff, "sound off", 719, 84, 50},
          {&sbMusic, "music", 655, 84, 50},
          {&sbMusicOff, "music off", 655, 84, 50},
          {&sbLogo, "logo", -3, -42, 127},
          {&sbMaster, "fade", 0, 0, 800}}},
        {{1024, 768},
         {{&sbLaunch, "launch", 942, 376, 76},
          {&sbHiScore, "hiscore", 798, 15, 64},
          {&sbNewGame, "newgame", 880, 15, 64},
          {&sbGameOver, "close", 962, 15, 64},
          {&sbSound, "sound", 921, 107, 64},
          {&sbSoundOff, "sound off", 921, 107, 64},
          {&sbMusic, "music", 839, 107, 64},
          {&sbMusicOff, "music off", 839, 107, 64},
          {&sbLogo, "logo", -5, -53, 163},
          {&sbMaster, "fade", 0, 0, 1024}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.size.w) + "x" + std::to_string(c.size.h));
        ASSERT_TRUE(SetupScene(c.size.w, c.size.h, false));
        ASSERT_EQ(g_rRect.right, c.size.w);
        ASSERT_EQ(g_rRect.bottom, c.size.h);
        for (const Square& s : c.squares) {
            EXPECT_EQ(s.bitmap->x, s.x) << s.name;
            EXPECT_EQ(s.bitmap->y, s.y) << s.name;
            EXPECT_EQ(s.bitmap->side, s.side) << s.name;
        }
        TearDownScene();
    }
}

// ---- the frame at each size --------------------------------------------------------------

// A texture of one flat colour, for the slots whose pictures a check must see or not see.
unsigned int Solid(uint8_t r, uint8_t g, uint8_t b)
{
    std::vector<uint8_t> texels;
    for (int i = 0; i < 8 * 8; i++) texels.insert(texels.end(), {r, g, b});
    return MakeTexture(8, 8, texels);
}

// Replaces the picture of a slot.
void Replace(int slot, unsigned int texture)
{
    glDeleteTextures(1, &g_Texture[slot]);
    g_Texture[slot] = texture;
}

// The lit runs of one row of the frame between x0 and x1 (exclusive), as [first, last] pairs.
std::vector<std::pair<int, int>> Runs(const Frame& f, int y, int x0, int x1, int threshold = 60)
{
    std::vector<std::pair<int, int>> runs;
    for (int x = x0; x < x1; x++) {
        if (f.lum(x, y) <= threshold) continue;
        if (!runs.empty() && runs.back().second == x - 1)
            runs.back().second = x;
        else
            runs.push_back({x, x});
    }
    return runs;
}

// (size, full screen)
using SizeParam = std::tuple<Size, bool>;

class Sizes : public ::testing::TestWithParam<SizeParam> {
protected:
    void SetUp() override
    {
        struct stat st;
        const std::string tex = std::string(QUILL_GAME_DIR) + "/Tex/ball.bmp";
        if (stat(tex.c_str(), &st) != 0) GTEST_SKIP() << "no generated pictures in " << QUILL_GAME_DIR;
        ASSERT_TRUE(SetupScene(W(), H(), false, TextureSet::GameFolder));
        // Full screen draws the frame of a window of the mode's size, but for the preview's
        // place and the drawn pointer; the flag says which.
        g_bFullScreen = Full();
        ResetSituation();
    }
    void TearDown() override
    {
        g_bFullScreen = false;
        TearDownScene();
    }
    int W() const { return std::get<0>(GetParam()).w; }
    int H() const { return std::get<0>(GetParam()).h; }
    bool Full() const { return std::get<1>(GetParam()); }
    std::string Name() const
    {
        return "sizes_" + std::to_string(W()) + "x" + std::to_string(H()) + (Full() ? "_fullscreen" : "_window");
    }

    // Only the overlay's texts, over black: the font a flat white (every glyph a solid square of
    // its size), the screen bitmaps black (invisible under their additive blend).
    Frame TextsOnly()
    {
        Replace(4, Solid(255, 255, 255));
        for (int slot = 12; slot <= 29; slot++) Replace(slot, Solid(0, 0, 0));
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawOverlay();
        return ReadFrame(W(), H());
    }

    // A text of the layout is whole inside the client area: its row, right of the table, holds
    // one lit run as long as its glyphs. Returns the run, first and last pixel.
    std::pair<int, int> ExpectWhole(const Frame& f, const OverlayText& label)
    {
        const int size = OverlayTextSize(label, W(), H()), y = OverlayTextY(label, W(), H()) + size / 2;
        const auto runs = Runs(f, y, W() * 7 / 10, W());
        EXPECT_EQ(runs.size(), 1u) << label.text;
        if (runs.size() != 1) return {0, 0};
        EXPECT_EQ(runs[0].second - runs[0].first + 1, (int)std::strlen(label.text) * size)
            << label.text << " is cut by the right edge";
        return runs[0];
    }
    // Where the layout's place fits, a text stands there; otherwise it ends at 0.995 W, as the
    // score does.
    void ExpectPlaced(const OverlayText& label, std::pair<int, int> run)
    {
        const int partX = OverlayTextX(label, W(), H());
        if (partX + (run.second - run.first + 1) <= W())
            EXPECT_EQ(run.first, partX) << label.text;
        else
            EXPECT_EQ(run.second + 1, (int)(W() * 0.995f)) << label.text;
    }
};

TEST_P(Sizes, EveryTextLiesWholeInsideTheWindow)
{
    Frame shot = DrawFrame(W(), H());
    EXPECT_TRUE(WritePng(shot, ShotPath(Name())));

    const Frame f = TextsOnly();
    ExpectPlaced(kScoreLabel, ExpectWhole(f, kScoreLabel));
    ExpectPlaced(kIncomingLabel, ExpectWhole(f, kIncomingLabel));
    // "LAUNCH" keeps clear of the launch button beside it.
    const auto launch = ExpectWhole(f, kLaunchLabel);
    EXPECT_LT(launch.second, sbLaunch.x) << "LAUNCH runs under the launch button";
    // The score's digits and the launches left.
    for (const OverlayText* counter : {&kScoreDigits, &kLaunchCount}) {
        const int size = OverlayTextSize(*counter, W(), H());
        const auto runs = Runs(f, OverlayTextY(*counter, W(), H()) + size / 2, W() * 7 / 10, W());
        ASSERT_FALSE(runs.empty());
        EXPECT_EQ(runs.back().second - runs.back().first + 1, size) << "one digit, whole";
    }
    for (int label = 1; label <= 5; label++) {
        SCOPED_TRACE(kHoverLabels[label - 1].text);
        ppString = label;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawOverlay();
        const Frame hover = ReadFrame(W(), H());
        // The labels' row holds nothing else.
        const OverlayText& l = kHoverLabels[label - 1];
        const int size = OverlayTextSize(l, W(), H());
        const auto runs = Runs(hover, OverlayTextY(l, W(), H()) + size / 2, 0, W());
        ASSERT_EQ(runs.size(), 1u);
        EXPECT_EQ(runs[0].second - runs[0].first + 1, (int)std::strlen(l.text) * size);
    }
}

TEST_P(Sizes, AllThreePreviewBallsLieWholeInsideTheWindow)
{
    const COLORS next[3] = {WHITE, WHITE, WHITE};
    for (float phase : {0.0f, 1.0f, 2.0f, 3.0f}) {
        SCOPED_TRACE(phase);
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        DrawNext(next, phase, 1.0f);
        const Frame f = ReadFrame(W(), H());
        int left = W(), right = -1, bottom = -1;
        for (int y = 0; y < H(); y++)
            for (int x = 0; x < W(); x++)
                if (f.lum(x, y) > 3) {
                    left = std::min(left, x);
                    right = std::max(right, x);
                    bottom = std::max(bottom, y);
                }
        ASSERT_GE(right, 0) << "the preview is drawn";
        EXPECT_LT(right, W() - 1) << "the third ball is cut by the right edge";
        EXPECT_LT(bottom, H() - 1);
        EXPECT_GT(left, W() * 7 / 10) << "beside the table, where the layout puts them";
    }
}

INSTANTIATE_TEST_SUITE_P(Dialog, Sizes, ::testing::Combine(::testing::ValuesIn(kSizes), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<SizeParam>& i) {
                             const Size s = std::get<0>(i.param);
                             return std::to_string(s.w) + "x" + std::to_string(s.h) +
                                    (std::get<1>(i.param) ? "FullScreen" : "Window");
                         });

// ---- a window cut to the display ---------------------------------------------------------

// Settings larger than the display give a window of the display's size. The overlay is laid
// out, drawn and hit-tested on that client size: a button is drawn where a click finds it.
TEST(CutWindow, TheOverlayIsDrawnWhereItIsClicked)
{
    PlatformShutdown();
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    PlatformDisplayMode desk{};
    ASSERT_TRUE(PlatformGetCurrentDisplayMode(&desk));
    PlatformShutdown();
    ASSERT_TRUE(SetupScene(desk.width + 256, desk.height + 192, false));
    ASSERT_EQ(g_rRect.right, desk.width) << "the window is cut to the display";
    ASSERT_EQ(g_rRect.bottom, desk.height);
    ResetSituation();
    // The launch button's picture in flat red, the new-game button's (at rest) in flat green.
    Replace(sbLaunch.texture, Solid(255, 0, 0));
    Replace(sbNewGame.texture, Solid(0, 255, 0));
    glClearColor(0, 0, 0, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    DrawOverlay();
    const Frame f = ReadFrame(desk.width, desk.height);
    struct Button {
        const ScreenBitmap& b;
        int channel;
    };
    for (const Button& button : {Button{sbLaunch, 0}, Button{sbNewGame, 1}}) {
        const ScreenBitmap& b = button.b;
        for (const auto& [x, y] :
             {std::pair{b.x + 2, b.y + 2}, {b.x + b.side - 2, b.y + b.side - 2}, {b.x + b.side / 2, b.y + b.side / 2}})
            EXPECT_GT(f.at(x, y)[button.channel], 200) << "the button is drawn at (" << x << ", " << y << ")";
        EXPECT_LT(f.at(b.x + b.side + 3, b.y + b.side / 2)[button.channel], 30) << "and not beyond its square";
        EXPECT_LT(f.at(b.x + b.side / 2, b.y + b.side + 3)[button.channel], 30);
    }
    // A click on the drawn launch button arms the launch.
    ASSERT_TRUE(game.rrr);
    WinProc(g_hWnd, PM_LBUTTONDOWN, 0,
            PlatformPackParam(sbLaunch.x + sbLaunch.side / 2, sbLaunch.y + sbLaunch.side / 2));
    EXPECT_FALSE(game.rrr);
    game.rrr = true;
    sbLaunch.Fade(0, 0, 0);
    TearDownScene();
}

}  // namespace
