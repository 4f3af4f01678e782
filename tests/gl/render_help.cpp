// render_help.cpp -- the help page and the first start's hint in the game's frame on real Mesa, at
// every shape of window: every line inside the panel and the window and drawn, the keys in the
// hover colour, the panel hiding the frame behind it, the full screen's pointer over it; the hint
// under the board, fading out. The pictures go to <build>/shots/help-*.png.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstring>
#include <string>

#include "core/Globals.h"
#include "core/Files.h"
#include "core/GlyphSheet.h"
#include "effects/Overlay.h"
#include "gl/render_support.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "render/HelpLayout.h"

namespace {

struct Size {
    int w, h;
};

class HelpView : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(W(), H(), false, GeneratedPicturesWhereMade()));
        ResetSituation();
        FillTwoFieldsOfThree();
        helpShown = hiScoresShown = false;
        helpHintTime = 0;
    }
    void TearDown() override
    {
        helpShown = false;
        helpHintTime = 0;
        TearDownScene();
    }
    int W() const { return GetParam().w; }
    int H() const { return GetParam().h; }
    std::string Name(const std::string& what) const
    {
        return "help-" + what + "-" + std::to_string(W()) + "x" + std::to_string(H());
    }

    // Lit pixels (text, grey or yellow) and yellow ones in [x0, x1) x [y0, y1).
    static int Lit(const Frame& f, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(f.height, y1); y++)
            for (int x = std::max(0, x0); x < std::min(f.width, x1); x++) n += f.lum(x, y) > 300;
        return n;
    }
    static int Yellow(const Frame& f, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(f.height, y1); y++)
            for (int x = std::max(0, x0); x < std::min(f.width, x1); x++) {
                const uint8_t* p = f.at(x, y);
                n += p[0] > 120 && p[1] > 120 && p[2] < 80;
            }
        return n;
    }
};

}  // namespace

TEST_P(HelpView, EveryLineStandsOnAPanelThatHidesTheGame)
{
    helpShown = true;
    const Frame f = DrawFrame(W(), H());
    EXPECT_TRUE(WritePng(f, ShotPath(Name("page"))));
    const HelpLayout l = LayOutHelp(kHelpPage, W(), H());
    for (int i = 0; i < l.count; i++) {
        const HelpPiece& p = l.pieces[i];
        const std::string text(p.text, (size_t)p.length);
        SCOPED_TRACE(text);
        const int right = p.x + GlyphCount(text.c_str()) * p.size;
        ASSERT_GE(p.x, 0);
        ASSERT_LE(right, W());
        ASSERT_LE(p.y + p.size, H());
        EXPECT_GT(Lit(f, p.x, p.y, right, p.y + p.size) + Yellow(f, p.x, p.y, right, p.y + p.size), 0) << "drawn";
        if (p.role == HELP_KEY)
            EXPECT_GT(Yellow(f, p.x, p.y, right, p.y + p.size), 0) << "a key in the hover colour";
        else
            EXPECT_EQ(Yellow(f, p.x, p.y, right, p.y + p.size), 0);
    }
    // Another game behind: the panel's every pixel stays.
    for (int i = 0; i < 81; i++) (&game.board[0][0])[i] = EMPTY;
    game.score = 4321;
    delta = matrixDelta = 0;  // the preview stands as it is, so that frames can be compared
    helpShown = false;
    const Frame plain = DrawFrame(W(), H());
    helpShown = true;
    const Frame other = DrawFrame(W(), H());
    int differs = 0;
    for (int y = l.panelTop; y < l.panelBottom; y++)
        for (int x = l.panelLeft; x < l.panelRight; x++) differs += std::memcmp(f.at(x, y), other.at(x, y), 3) != 0;
    EXPECT_EQ(differs, 0) << "the game shows through the panel";
    // Closed, the page leaves the frame as it was.
    helpShown = false;
    const Frame closed = DrawFrame(W(), H());
    EXPECT_EQ(closed.rgb, plain.rgb);
}

TEST_P(HelpView, TheHintStandsUnderTheBoardAndFadesOut)
{
    const HelpHintLayout l = LayOutHelpHint(W(), H(), GlyphCount(kHelpHintText));
    const int right = l.x + GlyphCount(kHelpHintText) * l.size;
    delta = matrixDelta = 0;  // the preview stands as it is, so that frames can be compared
    const Frame none = DrawFrame(W(), H());
    EXPECT_EQ(Yellow(none, l.x, l.y, right, l.y + l.size), 0);
    StartHelpHint();
    const Frame shown = DrawFrame(W(), H());
    EXPECT_TRUE(WritePng(shown, ShotPath(Name("hint"))));
    EXPECT_GT(Yellow(shown, l.x, l.y, right, l.y + l.size), 4 * l.size) << "PRESS F1 FOR HELP";
    int elsewhere = 0;
    for (int y = 0; y < H(); y++)
        for (int x = 0; x < W(); x++)
            if (y < l.y || y >= l.y + l.size || x < l.x || x >= right)
                elsewhere += std::memcmp(shown.at(x, y), none.at(x, y), 3) != 0;
    EXPECT_EQ(elsewhere, 0) << "nothing else of it";
    EXPECT_EQ(helpHintTime, kHelpHintShown) << "no time passes in a frame without any";
    // Its last moments: fainter, then gone.
    helpHintTime = kHelpHintFading / 4;
    const Frame fading = DrawFrame(W(), H());
    int faint = 0, bright = 0;
    for (int y = l.y; y < l.y + l.size; y++)
        for (int x = l.x; x < right; x++) {
            faint = std::max(faint, (int)fading.at(x, y)[0]);
            bright = std::max(bright, (int)shown.at(x, y)[0]);
        }
    EXPECT_LT(faint, bright / 2);
    EXPECT_GT(faint, 0);
    matrixDelta = kHelpHintFading;
    DrawFrame(W(), H());
    EXPECT_FALSE(HelpHintShowing());
}

// Sizes the offscreen display holds whole (it is 1024 x 768); the layout's own tests take every
// shape up to 1920 x 1080.
INSTANTIATE_TEST_SUITE_P(Render, HelpView, ::testing::Values(Size{640, 480}, Size{1024, 768}, Size{540, 760}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

// In full screen the game draws the pointer itself: it stays over the page's panel.
TEST_P(HelpView, InFullScreenThePointerStandsOverThePage)
{
    const HelpLayout l = LayOutHelp(kHelpPage, W(), H());
    const int px = (l.panelLeft + l.panelRight) / 2, py = l.panelBottom - 48;
    sbMouse.Set(px, py, 32, white, TEX_MOUSE, 1.0f, 0.4f);
    delta = matrixDelta = 0;
    helpShown = true;
    const Frame window = DrawFrame(W(), H());
    g_bFullScreen = true;
    const Frame full = DrawFrame(W(), H());
    g_bFullScreen = false;
    int differs = 0;
    for (int y = py; y < py + 32; y++)
        for (int x = px; x < px + 32; x++) differs += std::memcmp(window.at(x, y), full.at(x, y), 3) != 0;
    EXPECT_GT(differs, 32) << "the pointer over the panel";
}
