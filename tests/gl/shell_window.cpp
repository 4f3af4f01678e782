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

    // Where the layout puts each square at the new size: in the overlay's frame (933 x 700 at the
    // right edge), the logo at the corner, the fade over the whole client area.
    struct {
        const ScreenBitmap& b;
        LayoutRect r;
    } placed[] = {
        {sbLaunch, PlaceSquare(kLaunchSquare, 1000, 700)},
        {sbHiScore, PlaceSquare(kHiScoreSquare, 1000, 700)},
        {sbNewGame, PlaceSquare(kNewGameSquare, 1000, 700)},
        {sbGameOver, PlaceSquare(kCloseSquare, 1000, 700)},
        {sbSound, PlaceSquare(kSoundSquare, 1000, 700)},
        {sbSoundOff, PlaceSquare(kSoundSquare, 1000, 700)},
        {sbMusic, PlaceSquare(kMusicSquare, 1000, 700)},
        {sbMusicOff, PlaceSquare(kMusicSquare, 1000, 700)},
        {sbUndo, PlaceSquare(kUndoSquare, 1000, 700)},
        {sbLogo, LogoSquare(1000, 700)},
        {sbMaster, {0, 0, 1000, 1000}},
    };
    for (const auto& p : placed) {
        EXPECT_EQ(p.b.x, p.r.x);
        EXPECT_EQ(p.b.y, p.r.y);
        EXPECT_EQ(p.b.side, p.r.w);
    }
    EXPECT_EQ(sbGameOver.x, 67 + ScreenFraction(0.94f, 933));
    EXPECT_EQ(sbGameOver.y, ScreenFraction(0.02f, 700));
    EXPECT_EQ(sbGameOver.side, ScreenFraction(0.0625f, 933));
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
    const LayoutRect launch = PlaceSquare(kLaunchSquare, 1000, 700);
    const int launchX = launch.x + launch.w / 2, launchY = launch.y + launch.h / 2;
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
    // 700 x 500 is wider than 4:3: the frame is 666 x 500 at the right edge.
    EXPECT_EQ(sbGameOver.x, 34 + ScreenFraction(0.94f, 666));
    EXPECT_EQ(sbGameOver.y, ScreenFraction(0.02f, 500));
    EXPECT_EQ(sbGameOver.side, ScreenFraction(0.0625f, 666));
    // Its square reaches past the edge by no more than at 4:3 (0.94 + 0.0625 of the frame: into
    // the picture's clear margin); what it shows stays inside (render_shapes).
    EXPECT_LE(sbGameOver.x + sbGameOver.side, 700 + ScreenFraction(0.0025f, 666) + 1)
        << "the close button left the window";
    EXPECT_EQ(sbMaster.side, 700);
    // A click inside the close button's new square starts the closing fade.
    ClickAt(sbGameOver.x + 20, sbGameOver.y + 20);
    EXPECT_EQ(t.state, GS_FADE_OUT);
    EXPECT_TRUE(quitGame);
    quitGame = false;
    t.state = GS_WAIT;
    sbMaster.rgba[3] = 0;
}

}  // namespace
