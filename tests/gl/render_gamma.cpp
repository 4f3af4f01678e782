// render_gamma.cpp -- the brightness where the display takes no ramp (SDL's offscreen driver):
// the plus and minus keys look every pixel of the game's finished frame up in the ramp, exactly
// as an 8-bit display would, and the picking pass is left alone.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include "core/Globals.h"
#include "gl/render_support.h"
#include "platform/Platform.h"
#include "render/Picking.h"
#include "render/Texture.h"
#include "play/Turn.h"
#include "shell/WinProc.h"
#include "play/Scene.h"

#include <cstring>

namespace {

const int W = 320, H = 240;

// Presses a key through the input handler, as the platform's queue hands it over.
void Press(unsigned key, int times)
{
    for (int i = 0; i < times; i++) WinProc(g_hWnd, PM_KEYDOWN, key, 0);
}

// Every pixel of `shown` is the pixel of `plain` looked up in the ramp of the exponent.
::testing::AssertionResult LookedUp(const Frame& plain, const Frame& shown, float gamma)
{
    uint16_t ramp[768];
    BuildGammaRamp(gamma, ramp);
    int wrong = 0, firstX = -1, firstY = -1;
    for (int y = 0; y < H; y++)
        for (int x = 0; x < W; x++)
            for (int c = 0; c < 3; c++)
                if (shown.at(x, y)[c] != ramp[256 * c + plain.at(x, y)[c]] >> 8 && wrong++ == 0) {
                    firstX = x;
                    firstY = y;
                }
    if (wrong == 0) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << wrong << " channels off the ramp of " << gamma << ", the first at "
                                         << firstX << "," << firstY;
}

}  // namespace

TEST(FrameGamma, KeysBrightenAndDarkenTheFrameWhereTheDisplayHasNoRamp)
{
    ASSERT_TRUE(SetupScene(W, H, false, TextureSet::GameFolder));
    ResetSituation();
    game.board[4][4] = BLUE;
    game.board[2][6] = ORANGE;
    game.board[7][1] = WHITE;
    delta = matrixDelta = 0;                      // the same frame every time
    for (int i = 0; i < 5; i++) DrawFrame(W, H);  // the first frames still settle (lights, the shadow)
    const Frame plain = DrawFrame(W, H);
    ASSERT_TRUE(DrawFrame(W, H).rgb == plain.rgb) << "the frame at rest is the same every time";

    Press(PK_PLUS, 4);
    EXPECT_FLOAT_EQ(displayGamma, 0.6f);
    EXPECT_FLOAT_EQ(frameGamma, 0.6f) << "the offscreen driver has no display ramp";
    const Frame bright = DrawFrame(W, H);
    EXPECT_TRUE(LookedUp(plain, bright, 0.6f));
    Press(PK_KEYPAD_MINUS, 8);
    EXPECT_FLOAT_EQ(displayGamma, 1.4f);
    const Frame dark = DrawFrame(W, H);
    EXPECT_TRUE(LookedUp(plain, dark, 1.4f));

    // The picture the player sees at each end, beside the plain one.
    Frame sheet;
    sheet.width = 3 * W;
    sheet.height = H;
    sheet.rgb.resize((size_t)sheet.width * H * 3);
    const Frame* parts[] = {&bright, &plain, &dark};
    for (int i = 0; i < 3; i++)
        for (int y = 0; y < H; y++)
            std::memcpy(&sheet.rgb[((size_t)y * sheet.width + i * W) * 3], parts[i]->at(0, y), (size_t)W * 3);
    EXPECT_TRUE(WritePng(sheet, ShotPath("frame_gamma_0.6_1.0_1.4")));

    // The picking pass draws nothing to look up, and still finds the ball under the pointer.
    int x = 0, y = 0;
    TablePointPixel(4.5f, 4.5f, 0.5f, &x, &y);
    EXPECT_EQ(RetrieveObjectID(x, y, RenderScene), 100 + 4 * 9 + 4);
    EXPECT_TRUE(LookedUp(plain, DrawFrame(W, H), 1.4f)) << "the frame after a picking pass";

    TearDownScene();
    EXPECT_EQ(frameGamma, 1.0f) << "the end puts the frame's brightness back";
    displayGamma = 1.0f;
}
