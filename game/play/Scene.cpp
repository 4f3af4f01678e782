// Scene.cpp -- the frame function: one fixed order of drawing and game updates, then the overlay.
#include "play/Scene.h"

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "core/Globals.h"
#include "effects/Explosion.h"
#include "effects/HelpView.h"
#include "effects/HiScoreView.h"
#include "effects/Overlay.h"
#include "effects/OverlayLayer.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "play/Turn.h"
#include "platform/Platform.h"
#include "render/Draw.h"
#include "render/FramePart.h"
#include "render/Texture.h"
#include "render/View.h"
#include "rules/Table.h"
#include "rules/Undo.h"

#include <cmath>

void DrawOverlay()
{
    // The undo button stands dim while there is nothing it could take back.
    sbUndo.rgba[3] = Waiting() && UndoAvailable() ? 1.0f : 0.35f;
    DrawOverlayTexts(game.score, game.launches, playSound, playMusic);
    UpdateHelpHint();
    // The banner stays over the last board while the screen fades out after it.
    if (t.state == GS_GAME_OVER || (t.state == GS_FADE_OUT && gameEnd == GE_BOARD_FULL))
        DrawGameOverBanner(game.score, gameOverRank);
    if (t.state == GS_FADE_IN)
        UpdateFadeIn();
    else if (t.state == GS_FADE_OUT)
        UpdateFadeOut();
    if (hiScoresShown) DrawHiScoreTable(shownTable, shownNewest, shownNotice[0] ? shownNotice : nullptr);
    if (helpShown) DrawHelpPage(ShownHelpPage());
    if (GamePaused()) DrawPointerOnTop();
    EndOverlay();
}

static bool sceneDrawn = false;  // once true, for the rest of the program

bool SceneDrawn() { return sceneDrawn; }

// The fade-in's square, black and opaque, covers the whole client area, and nothing is drawn
// over it: nothing drawn under it shows (a new game's first frames, the program's first of all).
static bool HiddenUnderTheFade()
{
    const int W = g_rRect.right - g_rRect.left, H = g_rRect.bottom - g_rRect.top;
    return t.state == GS_FADE_IN && sbMaster.rgba[3] >= 1.0f && sbMaster.x <= 0 && sbMaster.y <= 0 &&
           sbMaster.side >= W && sbMaster.side >= H && !GamePaused();  // the table and the help show over it
}

// At rest the preview rocks in kRestTurns steps of its turn, and a time step within an eighth of
// one refresh's swings it as one refresh's would (elsewhere the swing is the frame's own time
// step), so that its pictures repeat: a rest draws each at most once, and shows it kept
// afterwards. A frame of another swing (a late one) is drawn as it is.
static int RestTurn() { return (int)std::lround(nextRot / kTwoPi * kRestTurns) % kRestTurns; }

static void DrawPreview(bool atRest, float swing)
{
    COLORS next[3] = {game.incoming[0], game.incoming[1], game.incoming[2]};
    DrawNext(next, atRest ? RestTurn() * (kTwoPi / kRestTurns) : nextRot, swing);
}

void RenderScene()
{
    t.selectMode = SelectionPass();
    const bool atRest = !t.selectMode && TurnAtRest();
    const float refreshStep = atRest ? (float)(32 * PlatformRefreshInterval(g_hDC)) : 0;
    const bool refreshSwing = atRest && std::abs(delta - refreshStep) <= refreshStep / 8;
    const float swing = refreshSwing ? refreshStep : delta;
    // A frame drawn in part keeps inside the preview's rectangle; at rest nothing else of the game
    // moves, so the preview turns first, and a turn whose picture was kept needs no drawing.
    const bool part = !t.selectMode && BeginFrame(atRest);
    if (part) {
        UpdatePreview();
        if (ShowKeptPicture(refreshSwing ? RestTurn() : -1)) return;
    }

    ClearFrame(t.selectMode);
    const float a = TurnTableSpin();
    SetUpView(a);

    // The listener circles the table with the camera.
    if (sound) {
        float at[3], up[3];
        ViewDirections(at, up);
        sound->listener.SetOrientation(at[0], at[1], at[2], up[0], up[1], up[2]);
        sound->listener.SetPosition(eyePoint[0], eyePoint[1], 6.0f);
    }

    if (!t.selectMode && HiddenUnderTheFade()) {
        // The frame is the black clear; the preview turns and the fade goes on as under a
        // drawn square. The scene's first drawing, with the renderer's first compiling, comes
        // with the next frame, which the square still all but hides.
        if (!part) UpdatePreview();
        StepFadeIn();
        ApplyFrameGamma();
        PresentFrame(false);
        return;
    }

    if (!t.selectMode) sceneDrawn = true;

    // A frame drawn in part draws what its rectangle shows: the board (its balls standing at most
    // a ball high) only where it reaches into it. At rest nothing else of the board is drawn.
    const bool board = !OutsideThePart(0, 0, 0, 9, 9, 1.0f);
    // The aimed ball burns in the colour of its flames.
    SetAimedBallFlame(fire[0].lightColor);
    if (board) DrawBoardBalls();
    UpdateArriving();
    UpdateBounce();
    UpdateMove();
    // The table under the running effects' lights.
    TableLight lights[8];
    const int nLights = EffectTableLights(lights);
    if (board) DrawTable(lights, nLights);
    if (refusedField >= 0) DrawFieldFlash(refusedField, refusedTime / kRefusalFlash);
    if (!t.selectMode) UpdateBurn(eyePoint);
    UpdateGameOver();  // a full table's pause, from the frame its last field was taken
    // The fire trail leaves the modelview matrix reset; a wave that a landing starts in the
    // same frame still needs the table transform.
    PushView();
    UpdateLaunch(eyePoint);
    PopView();
    UpdateExplosions(eyePoint);

    if (!part) UpdatePreview();
    if (!t.selectMode) UpdateRefusal();
    DrawPreview(atRest, swing);

    // The picking pass draws nothing visible; presenting it would flash a cleared frame.
    if (t.selectMode) return;
    DrawOverlay();
    ApplyFrameGamma();
    PresentFrame(atRest && TurnAtRest());
}
