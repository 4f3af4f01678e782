// game_support.cpp -- the game fixture: the program's own start-up in the game's folder.
#include "gl/game_support.h"

#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "play/Scene.h"
#include "play/Turn.h"
#include "core/Globals.h"
#include "shell/Window.h"
#include "shell/Settings.h"
#include "shell/MainLoop.h"
#include "shell/Init.h"
#include "shell/WinProc.h"

#include <GL/glu.h>

#include <cstdlib>
#include <unistd.h>

// Each test starts the real game in SetUp and ends it through its own main loop in TearDown; in
// between, frames are stepped by hand. Boards are written straight into the global game state,
// while clicks are projected from table coordinates to window pixels and sent through WinProc.
// SetUp leaves the game in GS_FADE_IN, so a test first lays out a board or runs to GS_WAIT.
void GameTest::SetUp()
{
    window = StartGame(width, height, true, videoDriver);
    ASSERT_NE(window, nullptr);
    ASSERT_EQ(t.state, GS_FADE_IN);
}

void GameTest::TearDown()
{
    // GoogleTest calls TearDown even after a failed ASSERT in SetUp, when there is no window to
    // end.
    if (window) {
        EXPECT_EQ(EndGame(), 0);
    }
}

void GameTest::Frames(int n, float step)
{
    for (int i = 0; i < n; i++) {
        delta = matrixDelta = step;
        RenderScene();
    }
}

bool GameTest::RunUntil(int state, int maxFrames, float step)
{
    for (int i = 0; i < maxFrames; i++) {
        if (t.state == state) return true;
        Frames(1, step);
    }
    // The loop checks before each frame, so the last frame's result is still to be looked at.
    return t.state == state;
}

void GameTest::SetBoard(const char* const rows[9])
{
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) {
            char ch = rows[row][col];
            game.board[row][col] = ch == '.' ? EMPTY : ch == 'J' ? JOKER : (COLORS)(ch - '0');
        }
    for (auto& f : fire) f.active = false;
    t.state = GS_WAIT;
    sbMaster.rgba[3] = 0;
}

int GameTest::Balls() const
{
    int n = 0;
    for (int i = 0; i < 81; i++) n += (&game.board[0][0])[i] != EMPTY;
    return n;
}

void GameTest::FieldPixel(int row, int col, float z, int* x, int* y) const
{
    double model[16], proj[16];
    for (int i = 0; i < 16; i++) model[i] = gameStartMatrix[i];
    glMatrixMode(GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glMatrixMode(GL_MODELVIEW);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    double wx, wy, wz;
    // Rows run along x and columns along y; adding 0.5 gives the field's centre. OpenGL counts y
    // from the bottom, hence the flip.
    gluProject(row + 0.5, col + 0.5, z, model, proj, viewport, &wx, &wy, &wz);
    *x = (int)wx;
    *y = viewport[3] - (int)wy;
}

void GameTest::ClickAt(int x, int y) { WinProc(window, PM_LBUTTONDOWN, 0, PlatformPackParam(x, y)); }

void GameTest::ClickButton(const ScreenBitmap& b) { ClickAt(b.x + b.side / 2, b.y + b.side / 2); }
