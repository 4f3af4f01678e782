// shell_window.cpp -- a window of any size: the game window resized on SDL's offscreen driver,
// its size message taken from the platform's queue by the input handler, and what the next
// frame and the next click see.
#include "gl/game_support.h"

#include "core/Files.h"
#include "core/Globals.h"
#include "effects/Overlay.h"
#include "platform/PlatformState.h"
#include "render/OverlayLayout.h"
#include "play/Scene.h"
#include "play/Turn.h"
#include "shell/WinProc.h"

#include <GL/gl.h>

namespace {

class WindowSize : public GameTest {
protected:
    // Resizes the game window as a window manager would and hands the messages that follow to
    // the input handler, as the main loop does.
    void Resize(int w, int h)
    {
        SDL_SetWindowSize(window->sdl, w, h);
        PlatformMessage m;
        while (PlatformPeekMessage(&m)) WinProc(m.window, m.kind, m.wParam, m.lParam);
    }
};

TEST_F(WindowSize, TheSceneAndTheOverlayAreLaidOutAgainAtOnce)
{
    RunUntil(GS_WAIT);
    // A look of each kind that the size must not disturb: a hovered button, the launch's
    // blink, the fade square's alpha.
    sbNewGame.texture = TEX_NEWGAME;
    sbLaunch.Fade(12000, 0.05f, -1);
    sbLaunch.rgba[3] = 0.7f;
    sbMaster.rgba[3] = 0.25f;

    Resize(1000, 700);
    EXPECT_EQ(g_rRect.right - g_rRect.left, 1000);
    EXPECT_EQ(g_rRect.bottom - g_rRect.top, 700);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    EXPECT_EQ(viewport[2], 1000);
    EXPECT_EQ(viewport[3], 700);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    // gluPerspective: the first column is f / aspect, the second row f.
    EXPECT_NEAR(projection[5] / projection[0], 1000.0 / 700.0, 1e-4);

    // Where the placing rule puts each square at the new size: fractions of the client's width
    // (x, side) and height (y).
    struct {
        const ScreenBitmap& b;
        float x, y, side;
    } placed[] = {
        {sbLaunch, 0.92f, 0.49f, 0.075f},    {sbHiScore, 0.78f, 0.02f, 0.0625f},  {sbNewGame, 0.86f, 0.02f, 0.0625f},
        {sbGameOver, 0.94f, 0.02f, 0.0625f}, {sbSound, 0.9f, 0.14f, 0.0625f},     {sbSoundOff, 0.9f, 0.14f, 0.0625f},
        {sbMusic, 0.82f, 0.14f, 0.0625f},    {sbMusicOff, 0.82f, 0.14f, 0.0625f}, {sbMaster, 0, 0, 1},
    };
    for (const auto& p : placed) {
        EXPECT_EQ(p.b.x, ScreenFraction(p.x, 1000));
        EXPECT_EQ(p.b.y, ScreenFraction(p.y, 700));
        EXPECT_EQ(p.b.side, ScreenFraction(p.side, 1000));
    }
    EXPECT_EQ(sbLogo.x, -ScreenFraction(0.005f, 1000));
    EXPECT_EQ(sbLogo.y, -ScreenFraction(0.07f, 700));
    EXPECT_EQ(sbLogo.side, ScreenFraction(0.16f, 1000));
    EXPECT_GE(sbLaunch.x, 900);  // moved from its place at 640 x 480 (588)
    EXPECT_EQ(sbNewGame.texture, TEX_NEWGAME) << "the hovered button lost its look";
    EXPECT_EQ(sbGameOver.texture, TEX_GAMEOVER_GRAY);
    EXPECT_EQ(sbLaunch.fadeCount, 12000) << "the blink stopped";
    EXPECT_FLOAT_EQ(sbLaunch.rgba[3], 0.7f);
    EXPECT_FLOAT_EQ(sbMaster.rgba[3], 0.25f) << "the fade jumped";
    sbLaunch.Fade(0, 0, 0);
    sbLaunch.rgba[3] = 1.0f;
    sbMaster.rgba[3] = 0;

    // The next frame fills the new size, and the launch button takes a click at its new place.
    Frames(1);
    ASSERT_TRUE(game.rrr);
    const int launchX = ScreenFraction(0.92f, 1000) + ScreenFraction(0.075f, 1000) / 2;
    const int launchY = ScreenFraction(0.49f, 700) + ScreenFraction(0.075f, 1000) / 2;
    ClickAt(launchX, launchY);
    EXPECT_FALSE(game.rrr) << "a click on the launch button where it is drawn did not arm the launch";
    ClickAt(launchX, launchY);
    EXPECT_TRUE(game.rrr);
}

// Smaller than the size at start: the same rule, and nothing is left where it was.
TEST_F(WindowSize, ShrinkingPlacesTheSquaresByTheSameRule)
{
    RunUntil(GS_WAIT);
    Resize(1280, 960);
    Resize(700, 500);
    EXPECT_EQ(g_rRect.right, 700);
    EXPECT_EQ(g_rRect.bottom, 500);
    EXPECT_EQ(sbGameOver.x, ScreenFraction(0.94f, 700));
    EXPECT_EQ(sbGameOver.y, ScreenFraction(0.02f, 500));
    EXPECT_EQ(sbGameOver.side, ScreenFraction(0.0625f, 700));
    EXPECT_LE(sbGameOver.x + sbGameOver.side, 700) << "the close button left the window";
    EXPECT_EQ(sbMaster.side, 700);
    // A click inside the close button's new square starts the closing fade.
    ClickAt(ScreenFraction(0.94f, 700) + 20, ScreenFraction(0.02f, 500) + 20);
    EXPECT_EQ(t.state, GS_FADE_OUT);
    EXPECT_TRUE(quitGame);
    quitGame = false;
    t.state = GS_WAIT;
    sbMaster.rgba[3] = 0;
}

}  // namespace
