// Scene.cpp -- the frame function: one fixed order of drawing and game updates, then the overlay.
#include "render/Scene.h"

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "render/Draw.h"
#include "render/FramePart.h"
#include "render/HiScoreView.h"
#include "render/OverlayLayout.h"
#include "render/Texture.h"
#include "render/VectorMath.h"
#include "rules/GameOver.h"
#include "rules/Score.h"
#include "rules/Table.h"
#include "rules/Turn.h"
#include "core/Globals.h"

#include <GL/gl.h>

#include <cmath>
#include <cstring>

float tableRotationMatrix[16];
float inverseTableRotationMatrix[16];
float eyePoint[3];

namespace {

// A label of the layout at the client size, kept inside the client area.
void DrawLabel(const OverlayText& label, int W, int H, const float* colour)
{
    const int x = FittedTextX(label, (int)std::strlen(label.text), W, H);
    DrawTextA(label.text, x, OverlayTextY(label, H), OverlayTextSize(label, H), colour);
}

}  // namespace

void DrawOverlay()
{
    const int W = g_rRect.right - g_rRect.left;
    const int H = g_rRect.bottom - g_rRect.top;
    glLoadIdentity();

    DrawLabel(kScoreLabel, W, H, kOverlayGrey);
    char digits[15] = {0};
    int len = 0;
    NumToString(score, digits, len);
    const int s = OverlayTextSize(kScoreDigits, H);
    DrawTextA(digits, ScoreTextX(W, s, len), OverlayTextY(kScoreDigits, H), s, kOverlayGrey);
    DrawLabel(kIncomingLabel, W, H, kOverlayGrey);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    sbLaunch.Display();
    if (g_bFullScreen) sbMouse.Display();
    sbLogo.Display();
    DrawTextA(kLaunchLabel.text, LaunchLabelX(W, H, sbLaunch.x), OverlayTextY(kLaunchLabel, H),
              OverlayTextSize(kLaunchLabel, H), kOverlayGrey);

    if (ppString >= 1 && ppString <= 5) DrawLabel(kHoverLabels[ppString - 1], W, H, kOverlayHover);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    sbNewGame.Display();
    sbGameOver.Display();
    sbHiScore.Display();
    (playSound ? sbSound : sbSoundOff).Display();
    (playMusic ? sbMusic : sbMusicOff).Display();

    char launches[15] = {0};
    NumToString(t.launches, launches, len);
    DrawTextA(launches, FittedTextX(kLaunchCount, len, W, H), OverlayTextY(kLaunchCount, H),
              OverlayTextSize(kLaunchCount, H), kOverlayGrey);

    DrawGameOverBanner();
    if (t.state == GS_FADE_IN) {
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
        UpdateFadeIn();
    } else if (t.state == GS_FADE_OUT) {
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        UpdateFadeOut();
    }
    DrawHiScoreTable();
    glBlendFunc(GL_ONE, GL_SRC_COLOR);
}

// The fade-in's square, black and opaque, covers the whole client area, and nothing is drawn
// over it: nothing drawn under it shows (a new game's first frames, the program's first of all).
static bool HiddenUnderTheFade()
{
    const int W = g_rRect.right - g_rRect.left, H = g_rRect.bottom - g_rRect.top;
    return t.state == GS_FADE_IN && sbMaster.rgba[3] >= 1.0f && sbMaster.x <= 0 && sbMaster.y <= 0 &&
           sbMaster.side >= W && sbMaster.side >= H && !hiScoresShown;  // the table shows over the fade
}

void RenderScene()
{
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    t.selectMode = mode == GL_SELECT;
    const bool atRest = !t.selectMode && TurnAtRest();
    if (!t.selectMode) BeginFrame(atRest);  // may keep the drawing inside the preview's rectangle

    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (t.selectMode) {
        glInitNames();
        glPushName(0);
    }

    const float a = TurnTableSpin();
    eyePoint[0] = 6 * std::cos(a) + 4.5f;
    eyePoint[1] = 6 * std::sin(a) + 4.5f;
    eyePoint[2] = 13.5f;

    // Camera, then the table's turn about its centre.
    glLoadMatrixf(gameStartMatrix);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(4.5f, 4.5f, 0);
    glRotatef(-(a + kPi / 2) * 180.0f / kPi, 0, 0, 1);
    glTranslatef(-4.5f, -4.5f, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, tableRotationMatrix);
    glPopMatrix();
    glMultMatrixf(tableRotationMatrix);
    MatrixInverse(tableRotationMatrix, inverseTableRotationMatrix);

    // The listener circles the table with the camera.
    if (sound) {
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        sound->listener.SetOrientation(m[2], m[6], m[10], -m[1], -m[5], -m[9]);
        sound->listener.SetPosition(eyePoint[0], eyePoint[1], 6.0f);
    }

    if (!t.selectMode && HiddenUnderTheFade()) {
        // The frame is the black clear; the preview turns and the fade goes on as under a
        // drawn square. The scene's first drawing, with the renderer's first compiling, comes
        // with the next frame, which the square still all but hides.
        UpdatePreview();
        StepFadeIn();
        ApplyFrameGamma();
        PresentFrame(false);
        return;
    }

    const int ballsDrawn = DrawBoardBalls();
    UpdateArriving();
    UpdateBounce();
    UpdateMove();
    DrawTable();
    if (!t.selectMode) UpdateBurn(eyePoint);
    CheckBoardFull(ballsDrawn);
    // The fire trail leaves the modelview matrix reset; a wave that a landing starts in the
    // same frame still needs the table transform.
    glPushMatrix();
    UpdateLaunch(eyePoint);
    glPopMatrix();
    UpdateExplosions(eyePoint);

    UpdatePreview();
    COLORS next[3] = {t.incoming[0], t.incoming[1], t.incoming[2]};
    DrawNext(next, nextRot, delta);

    // The picking pass draws nothing visible; presenting it would flash a cleared frame.
    if (t.selectMode) return;
    DrawOverlay();
    ApplyFrameGamma();
    PresentFrame(atRest && TurnAtRest());
}
