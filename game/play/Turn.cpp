// Turn.cpp -- the turn and animation state machine: the frame updates that advance a game,
// and the set-ups with which the player's clicks start a selection, move, aim or launch.
// Drawing, lights and sound go through their rooms' functions; nothing here calls OpenGL.
#include "play/Turn.h"

#include "audio/3DSound.h"
#include "audio/SourceControl.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "effects/OverlayLayer.h"
#include "platform/Platform.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "render/Draw.h"
#include "render/Frame.h"
#include "render/VectorMath.h"
#include "rules/Algorithms.h"
#include "rules/Score.h"
#include "rules/Table.h"
#include "rules/TurnState.h"
#include "rules/Undo.h"

#include <cmath>

int refusedField = -1;
float refusedTime = 0;

namespace {

const int kLight1 = 0x4001;  // GL_LIGHT1, the light of effect slot 0
const int kRefusalSource = 3;  // free while a ball is selected: no burst, spin or launch sounds

void SetupSource(int k, int buffer, bool loop, bool positional)
{
    if (sound) sound->Setup(k, buffer, loop, positional);
}
void PlaceSource(int k, float x, float y, float z)
{
    if (sound) sound->sources[k].SetPosition(x, y, z);
}
void PlaySource(int k)
{
    if (sound) sound->sources[k].Play();
}
void StopSource(int k)
{
    if (sound) sound->sources[k].Stop();
}

void ClearMarks()
{
    for (int i = 0; i < 81; i++) (&t.marks[0][0])[i] = -1;
}

void LightColour(COLORS c, float* rgba)
{
    for (int i = 0; i < 3; i++) rgba[i] = lcolor[c - 1][i] / 255.0f;
    rgba[3] = 1.0f;
}

// A game that ends by a click takes its aim and launch with it: the crackle of the aimed ball
// (or of the fireball) on source 0, the fireball's roar on source 2, and the table spin with
// its heartbeat on source 1, stopped where it stands so that the view does not jump.
void EndAimAndLaunch()
{
    StopSource(0);
    if (t.state == GS_LAUNCHING) StopSource(2);
    if (matrixMode) {
        StopSource(1);
        count += matrixCount;
        matrixMode = false;
        matrixCount = 0;
    }
    matrixDone = false;
}

// A new game starts in silence, without a light, an effect or a spin of the old one.
void ClearOldGame()
{
    for (int k = 0; k < 8; k++) StopSource(k);
    EffectLightsOff();
    for (auto& effect : fire) effect.active = false;
    matrixMode = false;
    matrixCount = 0;
    matrixDone = false;
    cat = 0.01f;
    qat = 0.2f;
    refusedField = -1;
}

// The selected ball cannot reach the free field clicked: the field flashes red for a moment and
// a dull knock sounds there; the ball stays selected.
void RefuseMove(int field)
{
    refusedField = field;
    refusedTime = kRefusalFlash;
    StopSource(kRefusalSource);
    PlaceSource(kRefusalSource, field / 9 + 0.5f, field % 9 + 0.5f, 0);
    SetupSource(kRefusalSource, SND_REFUSED, false, true);
    PlaySource(kRefusalSource);
}

}  // namespace

void ShowLaunchMode()
{
    if (!game.rrr) {
        sbLaunch.Fade(12000, delta * 0.05f, -1);
        return;
    }
    sbLaunch.Fade(0, 0, 0);
    sbLaunch.rgba[3] = 1.0f;
}

float TurnTableSpin()
{
    float a = count;
    if (matrixMode) {
        if (matrixCount == 0) {
            SetupSource(1, SND_HEARTBEAT, false, false);
            SetSourceGainDirect(1, 2.6f);
            PlaySource(1);
            SetSourcePitch(0, 0.6f);
        }
        if (sound && sound->sources[0].fading) {
            // OpenAL refuses a negative gain; the fade ends at silence.
            float g = sound->sources[1].gain - delta;
            sound->sources[1].SetGain(g > 0 ? g : 0);
        }
        matrixCount += matrixDelta * 0.08f;
        a = count + matrixCount;
        if (matrixCount > kTwoPi) {
            StopSource(1);
            StopSource(0);
            count -= kTwoPi;
            matrixMode = false;
            matrixCount = 0;
            matrixDone = true;
        }
    }
    if (count > kTwoPi) count -= kTwoPi;
    return a;
}

void StartWaiting()
{
    if (BoardFull())
        StartGameOver();
    else
        t.state = GS_WAIT;
}

void DrawBoardBalls()
{
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) {
            COLORS c = game.board[row][col];
            if (c == EMPTY) continue;
            bool carried = (t.state == GS_SELECTED || t.state == GS_MOVING) && t.selected == row * 9 + col;
            bool flying = t.state == GS_LAUNCHING && r.originRow == row && r.originCol == col;
            if (carried || flying || !NotCreatingOn(row, col)) continue;
            DrawBall(row + 0.5f, col + 0.5f, 0.5f, c, row, col, 0.5f);
        }
}

void UpdateArriving()
{
    if (t.state != GS_ARRIVING) return;
    for (int i = 0; i < t.newCount; i++) {
        int row = t.newCells[i] / 9, col = t.newCells[i] % 9;
        DrawBall(row + 0.5f, col + 0.5f, 0.5f, game.board[row][col], row, col, ballSize);
    }
    ballSize += delta * 0.02f;
    if (ballSize <= 0.5f) return;

    ClearMarks();
    for (int i = 0; i < t.newCount; i++) {
        t.linesFound = false;
        t.toRow = t.newCells[i] / 9;
        t.toCol = t.newCells[i] % 9;
        if (CheckRestingBall(t.toRow, t.toCol, false)) StopSource(0);
    }
    t.CalcNColors(3);
    if (t.state == GS_ARRIVING) {
        // No line: the turn waits, or the last free field is gone and the game is over, before
        // any click or key can come.
        StartWaiting();
        nextRot = 0;
    }
}

void UpdateBounce()
{
    if (t.state != GS_SELECTED) return;
    DrawBall(t.ballX, t.ballY, t.ballZ, game.board[t.curRow][t.curCol], t.curRow, t.curCol, 0.5f);
    // The bounce creeps on even with no time step; a paused game holds it where it is.
    if (GamePaused()) return;
    t.ballZ += t.bounceDir * (1.2f * delta - (1.2f * delta * 0.5f - 0.001f) * t.ballZ);
    if (t.ballZ > 2.0f) {
        t.bounceDir = -1;
        t.ballZ = 2.0f;
    } else if (t.ballZ < 0.5f) {
        PlaceSource(0, t.ballX, t.ballY, t.ballZ);
        PlaySource(0);
        t.ballZ = 0.5f;
        t.bounceDir = 1;
    }
}

void UpdateMove()
{
    if (t.state != GS_MOVING) return;
    DrawBall(t.ballX, t.ballY, t.ballZ, game.board[t.curRow][t.curCol], t.curRow, t.curCol, 0.5f);
    t.ballX += 1.3f * delta * t.dirRow * 0.12f;
    t.ballY += 1.3f * delta * t.dirCol * 0.12f;
    const float alongRow = t.ballX - t.curRow - 0.5f;
    const float alongCol = t.ballY - t.curCol - 0.5f;
    if (t.step == 0)
        t.ballZ = 0.5f + std::abs(t.dirRow) * (z0 - 0.5f) * std::cos(alongRow * kPi / 2) +
                  std::abs(t.dirCol) * (z0 - 0.5f) * std::cos(alongCol * kPi / 2);
    else
        t.ballZ = 0.5f + t.dirRow * std::sin(alongRow * kPi) + t.dirCol * std::sin(alongCol * kPi);
    shift = t.dirRow * alongRow + t.dirCol * alongCol;

    if (!(t.dirRow * (t.ballX - (t.nextRow + 0.5f)) > 0 || t.dirCol * (t.ballY - (t.nextCol + 0.5f)) > 0)) return;

    // The ball has passed the centre of the next field: it changes field on the board.
    t.ballZ = 0.5f;
    game.board[t.nextRow][t.nextCol] = game.board[t.curRow][t.curCol];
    game.board[t.curRow][t.curCol] = EMPTY;
    t.step++;
    if (t.step == t.pathLen - 1) {
        game.turns++;
        t.linesFound = false;
        ClearMarks();
        t.toRow = t.nextRow;
        t.toCol = t.nextCol;
        if (CheckRestingBall(t.nextRow, t.nextCol, true)) {
            StopSource(0);  // a burst silences the rolling ball
        } else {
            PlaceSource(0, t.nextRow + 0.5f, t.nextCol + 0.5f, t.ballZ);
            PlaySource(0);
        }
        return;
    }
    t.curRow = t.nextRow;
    t.curCol = t.nextCol;
    t.selected = t.path[t.step];
    t.nextRow = t.path[t.step + 1] / 9;
    t.nextCol = t.path[t.step + 1] % 9;
    t.dirRow = t.nextRow - t.curRow;
    t.dirCol = t.nextCol - t.curCol;
    PlaceSource(0, t.nextRow + 0.5f, t.nextCol + 0.5f, 0.5f);
    PlaySource(0);
}

void UpdateBurn(float* eye)
{
    if (t.state != GS_AIMING) return;
    PlaceLight(kLight1, fire[0].lightPos);
    fire[0].Burn(delta, eye);
}

void UpdateLaunch(float* eye)
{
    if (t.state != GS_LAUNCHING) return;
    const COLORS ball = game.board[r.originRow][r.originCol];
    if (!r.landed) {
        float frame[16];
        FlightFrame(r.angle, frame);
        DrawBallInFrame(frame, ball);
        PlaceSource(0, frame[12], frame[13], frame[14]);
        PlaceSource(2, frame[12], frame[13], frame[14]);
        static const float above[4] = {0, 0, 0.5f, 1};
        PlaceLightInFrame(kLight1, frame, above);
        r.angle += delta * 0.1f;
        if (!matrixDone && r.angle > 2.094395f) matrixMode = true;
    } else {
        float glow = fire[0].glow - 0.2f * delta;
        fire[0].glow = glow > 0 ? glow : 0;
        // The light dies by frames, not by time; a paused game keeps it.
        if (!GamePaused()) {
            cat += 0.02f;
            qat += 0.02f;
        }
        SetLightAttenuation(kLight1, cat, qat);
        DrawBall(r.endX, r.endY, 0.5f, ball, 0, 0, 0.5f);
    }

    r.trailDone = fire[0].Trail(delta, eye, r.angle, r.landed);
    if (r.angle > kPi) r.landed = true;
    if (!r.trailDone) return;

    LightOff(kLight1);
    fire[0].active = false;
    cat = 0.01f;
    qat = 0.2f;
    const int lr = (int)(r.endX - 0.5f), lc = (int)(r.endY - 0.5f);
    t.linesFound = false;
    game.board[lr][lc] = game.board[r.originRow][r.originCol];
    game.board[r.originRow][r.originCol] = EMPTY;
    ClearMarks();
    t.toRow = lr;
    t.toCol = lc;
    if (CheckRestingBall(lr, lc, true)) StopSource(0);
    game.turns++;
    game.launches -= 1;
    matrixDone = false;
    game.rrr = true;
    ShowLaunchMode();
}

void UpdateExplosions(float* eye)
{
    if (t.state != GS_EXPLODING) return;
    if (t.waveDone) {
        if (t.wave == -1) ScoreMarkedFields();
        for (int k = 0; k < 8; k++) fire[k].active = false;
        t.explosionCount = 0;
        for (int row = 0; row < 9; row++)
            for (int col = 0; col < 9; col++) {
                if (t.marks[row][col] != t.wave + 1) continue;
                const COLORS c = game.board[row][col];
                float rgba[4];
                LightColour(c, rgba);
                t.waveDone = false;
                if (t.explosionCount < 7)
                    fire[t.explosionCount].Init(EM_EXPLODE, row, col, avLight[t.explosionCount], rgba, c);
                game.board[row][col] = EMPTY;
                // Eight sources serve a wave; a ninth field and beyond reuse them in turn.
                const int src = t.explosionCount % 8;
                StopSource(src);
                PlaceSource(src, row + 0.5f, col + 0.5f, 0);
                SetupSource(src, SND_EXPLOSION, false, true);
                PlaySource(src);
                t.explosionCount++;
            }
        if (t.explosionCount == 0) {
            EffectLightsOff();
            for (int k = 0; k < 7; k++) fire[k].active = false;
            StartWaiting();
        } else {
            t.wave++;
        }
    }
    const int started = t.explosionCount < 7 ? t.explosionCount : 7;
    for (int k = 0; k < started && !t.waveDone; k++) {
        PlaceLight(avLight[k], fire[k].lightPos);
        t.waveDone = fire[k].Do(delta, eye);
    }
}

void UpdateRefusal()
{
    if (refusedField < 0) return;
    refusedTime -= delta;
    if (refusedTime <= 0) refusedField = -1;
}

void UpdatePreview()
{
    nextRot += 0.3f * delta;
    if (nextRot > kTwoPi) nextRot -= kTwoPi;
}

void UpdateFadeIn()
{
    if (t.state != GS_FADE_IN) return;
    DrawFadeSquare(true);
    StepFadeIn();
}

void StepFadeIn()
{
    if (t.state != GS_FADE_IN) return;
    sbMaster.rgba[3] -= 0.03f * delta;
    if (sbMaster.rgba[3] < 0) StartWaiting();  // a game taken up full is over at once
}

void UpdateFadeOut()
{
    if (t.state != GS_FADE_OUT) return;
    EffectLightsOff();
    for (int k = 0; k < 7; k++) fire[k].active = false;
    DrawFadeSquare(false);
    sbMaster.rgba[3] += 0.03f * delta;
    if (sbMaster.rgba[3] <= 1.0f) return;
    if (quitGame) {
        PlatformPostQuit(1);
    } else {
        ClearOldGame();
        t.Init();
        count = kStartViewAngle;
    }
}

// ---- what the player's clicks start ----

bool TurnAtRest()
{
    if (t.state != GS_WAIT || rotating || matrixMode || GamePaused() || refusedField >= 0 || HelpHintShowing())
        return false;
    for (const Explosion& e : fire)
        if (e.active) return false;
    return true;
}

void ClickBall(int cell)
{
    const int prev = t.selected;
    t.curRow = cell / 9;
    t.curCol = cell % 9;
    t.selected = cell;
    StopSource(0);
    if (game.rrr) {
        if (!(t.state == GS_SELECTED && cell == prev)) {
            t.bounceDir = 1;
            t.ballX = t.curRow + 0.5f;
            t.ballY = t.curCol + 0.5f;
            t.ballZ = 0.5f;
        }
        t.state = GS_SELECTED;
        SetupSource(0, SND_CHAIN, false, true);
        LightOff(kLight1);
        return;
    }
    t.state = GS_AIMING;
    t.waveDone = false;
    const COLORS c = game.board[t.curRow][t.curCol];
    float rgba[4];
    LightColour(c, rgba);
    PlaceSource(0, t.curRow + 0.5f, t.curCol + 0.5f, 0);
    SetupSource(0, SND_FIREX, true, true);
    PlaySource(0);
    fire[0].Init(EM_BURN, t.curRow, t.curCol, kLight1, rgba, c);
}

void ClickField(int field)
{
    t.toRow = field / 9;
    t.toCol = field % 9;
    t.fromRow = t.selected / 9;
    t.fromCol = t.selected % 9;
    if (game.board[t.toRow][t.toCol] != EMPTY) return;

    if (t.state == GS_SELECTED) {
        if (!Bfs(t.fromRow, t.fromCol, t.toRow, t.toCol, game.board, t.path, t.pathLen)) {
            RefuseMove(field);
            return;
        }
        KeepForUndo();
        z0 = t.ballZ;
        t.ballX = t.fromRow + 0.5f;
        t.ballY = t.fromCol + 0.5f;
        t.nextRow = t.path[1] / 9;
        t.nextCol = t.path[1] % 9;
        t.dirRow = t.nextRow - t.fromRow;
        t.dirCol = t.nextCol - t.fromCol;
        t.step = 0;
        t.curRow = t.fromRow;
        t.curCol = t.fromCol;
        t.state = GS_MOVING;
        return;
    }
    if (t.state != GS_AIMING) return;

    KeepForUndo();
    r.originRow = t.fromRow;
    r.originCol = t.fromCol;
    r.startX = t.fromRow + 0.5f;
    r.startY = t.fromCol + 0.5f;
    r.endX = t.toRow + 0.5f;
    r.endY = t.toCol + 0.5f;
    const float dx = r.endX - r.startX, dy = r.endY - r.startY;
    r.distance = std::sqrt(dx * dx + dy * dy);
    r.dirX = dx / r.distance;
    r.dirY = dy / r.distance;
    r.angle = 0;
    r.landed = false;
    r.trailDone = false;
    matrixDone = false;
    v0[0] = dx;
    v0[1] = dy;
    v0[2] = 0;
    Normalize(v0);
    t.state = GS_LAUNCHING;
    LightOff(kLight1);
    const COLORS c = game.board[t.curRow][t.curCol];
    float rgba[4];
    LightColour(c, rgba);
    PlaceSource(2, t.curRow + 0.5f, t.curCol + 0.5f, 0);
    SetupSource(2, SND_FIRE, false, false);
    if (sound) sound->sources[2].SetGain(0.4f);
    PlaySource(2);
    fire[0].Init(EM_TRAIL, t.curRow, t.curCol, kLight1, rgba, c);
}

void ClickObject(int id)
{
    // The picking pass that found id advanced the game by one step: in the frame the last
    // arrival filled the table it started the fade-out, which no click may undo.
    if (!Waiting()) return;
    // A ball's name is 100 + its field; the preview balls (190) fall outside the range.
    if ((unsigned)(id - 100) < 90u) {
        ClickBall(id - 100);
        return;
    }
    if (id >= 0 && id < 81 && (t.state == GS_SELECTED || t.state == GS_AIMING)) ClickField(id);
}

bool ClickLaunchButton()
{
    if (!Waiting()) return false;
    if (game.launches == 0) return false;
    if (game.rrr) {
        game.rrr = false;
        ShowLaunchMode();
        return true;
    }
    game.rrr = true;
    LightOff(kLight1);
    fire[0].active = false;
    t.state = GS_WAIT;
    StopSource(0);
    ShowLaunchMode();
    return true;
}

void ClickNewGame()
{
    if (t.state == GS_FADE_OUT) return;
    RecordRunningGame(GE_NEW_GAME);
    EndAimAndLaunch();
    t.state = GS_FADE_OUT;
    sbMaster.rgba[3] = 0;
}

void ClickClose()
{
    // After a full board the game is over and recorded: closing loses nothing.
    if (!Waiting() && t.state != GS_GAME_OVER) return;
    EndAimAndLaunch();
    t.state = GS_FADE_OUT;
    quitGame = true;
}

bool ClickUndo()
{
    if (!Waiting() || !UndoAvailable()) return false;
    // The selection or the aim of the waiting turn goes with the move taken back.
    StopSource(0);
    if (t.state == GS_AIMING) {
        LightOff(kLight1);
        fire[0].active = false;
    }
    TakeBack();
    t.state = GS_WAIT;
    refusedField = -1;
    ShowLaunchMode();
    return true;
}
