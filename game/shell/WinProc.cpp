// WinProc.cpp -- input: the help page's and the high-score table's keys and clicks first, then
// gamma keys, Escape, the overlay's buttons, picking balls and fields, turning the table with the
// right button, and the window's size and close messages. The keys of play (the field cursor and
// the buttons' letters) are the keyboard's (shell/Keyboard).
#include "shell/WinProc.h"

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "core/Files.h"
#include "core/Globals.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "play/Scene.h"
#include "play/Turn.h"
#include "render/FramePart.h"
#include "render/Picking.h"
#include "render/Texture.h"
#include "rules/Table.h"
#include "shell/Init.h"
#include "shell/Keyboard.h"
#include "shell/Options.h"
#include "shell/Window.h"

namespace {

// A button with a bright picture and its grey twin in the next slot, and its hover label.
struct HoverButton {
    ScreenBitmap* bitmap;
    int bright;
    int label;
};

const HoverButton kHoverButtons[] = {
    {&sbNewGame, TEX_NEWGAME, 2},    {&sbGameOver, TEX_GAMEOVER, 1},  {&sbHiScore, TEX_HISCORE, 3},
    {&sbSound, TEX_SOUND, 4},        {&sbSoundOff, TEX_SOUND_OFF, 4}, {&sbMusic, TEX_MUSIC, 5},
    {&sbMusicOff, TEX_MUSIC_OFF, 5}, {&sbUndo, TEX_UNDO, 6},
};

// The label is the one of the button under the pointer, whichever buttons it left on the way:
// a single move from one button onto another must not lose the new one's label.
void HoverButtons()
{
    int label = 0;
    for (const auto& b : kHoverButtons) {
        if (b.bitmap->IsInside(xPos, yPos)) {
            if (b.bitmap->texture == b.bright + 1) b.bitmap->texture = b.bright;
            label = b.label;
        } else if (b.bitmap->texture == b.bright) {
            b.bitmap->texture = b.bright + 1;
        }
    }
    ppString = label;
}

void MouseMove(int x, int y)
{
    newXPos = x;
    if (x != xPos || y != yPos) cursorShown = false;  // the player took the mouse
    if (rotating) {
        if (xPos == -1)
            count = kStartViewAngle;
        else
            count -= (newXPos - xPos) * 0.01f;
    }
    xPos = x;
    yPos = y;
    sbMouse.Set(x, y, 32, white, TEX_MOUSE, 1.0f, 0.4f);
    if (t.state == GS_FADE_OUT) return;
    HoverButtons();
}

void LeftButtonDown(int x, int y, intptr_t lParam)
{
    xPos = x;
    yPos = y;
    if (HelpClick() || HiScoreClick(xPos, yPos)) return;
    if (t.state == GS_FADE_OUT) return;

    if (sbNewGame.IsInside(xPos, yPos)) ClickNewGame();
    if (sbGameOver.IsInside(xPos, yPos)) ClickClose();
    if (!playSound && sbSoundOff.IsInside(xPos, yPos))
        EnableSound();
    else if (playSound && sbSound.IsInside(xPos, yPos))
        DisableSound();
    if (!playMusic && sbMusicOff.IsInside(xPos, yPos))
        EnableMusic();
    else if (playMusic && sbMusic.IsInside(xPos, yPos))
        DisableMusic();
    if (t.state == GS_GAME_OVER) EndGameOverPause();  // any other click ends the pause

    if (Waiting() && sbLaunch.IsInside(xPos, yPos)) ClickLaunchButton();
    if (sbUndo.IsInside(xPos, yPos)) {
        ClickUndo();
        return;  // the button's click, not the table's under it
    }

    // Only a waiting turn takes a ball or a field; the picking pass is not even drawn otherwise.
    if (!Waiting()) return;
    ClickObject(RetrieveObjectID((int)PlatformLowUnsigned(lParam), (int)PlatformHighUnsigned(lParam), RenderScene));
}

bool RepeatsWhenHeld(unsigned key)
{
    switch (key) {
    case PK_UP:
    case PK_DOWN:
    case PK_LEFT:
    case PK_RIGHT:
    case PK_PLUS:
    case PK_MINUS:
    case PK_KEYPAD_PLUS:
    case PK_KEYPAD_MINUS: return true;
    default: return false;
    }
}

}  // namespace

long WinProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam)
{
    DrawNextFrameWhole();  // what comes in may change any part of the picture
    switch (message) {
    case PM_KEYDOWN:
        // A held key repeats; only the cursor's arrows and the brightness keys mean more when
        // held. A held letter, Space or Enter acts once: it must not toggle at the repeat rate.
        if ((lParam & PLATFORM_KEY_REPEAT) && !RepeatsWhenHeld((unsigned)wParam)) return 0;
        // The help page's and the table's keys come first: a key that closes one does nothing else.
        if (HelpKey((unsigned)wParam) || HiScoreKey((unsigned)wParam)) return 0;
        switch (wParam) {
        case PK_ESCAPE:
            DisableSound();
            PlatformPostMinimize(g_hWnd);
            break;
        case PK_PLUS:
        case PK_KEYPAD_PLUS:
            displayGamma -= 0.1f;
            SetGamma(displayGamma);
            break;
        case PK_MINUS:
        case PK_KEYPAD_MINUS:
            displayGamma += 0.1f;
            SetGamma(displayGamma);
            break;
        case PK_A + ('C' - 'A'): ToggleSymbolMode(); break;
        default: PlayKey((unsigned)wParam, (lParam & PLATFORM_KEY_CTRL) != 0); break;
        }
        return 0;
    case PM_PAINT: return 0;
    case PM_SIZE: {
        SizeOpenGLScreen((int)PlatformLowUnsigned(lParam), (int)PlatformHighUnsigned(lParam));
        int w = 0, h = 0;
        PlatformGetClientSize(window, &w, &h);
        g_rRect = {0, 0, w, h};
        // A window of any size, and full screen following the display mode (which another
        // program may change): the buttons are placed again at the new size, keeping their
        // looks, so that what is drawn is what is clicked.
        PlaceScreenBitmapsAgain();
        return 0;
    }
    case PM_CLOSE: PlatformPostQuit(0); return 0;
    case PM_MOUSEMOVE: MouseMove(PlatformLowSigned(lParam), PlatformHighSigned(lParam)); return 0;
    case PM_LBUTTONDOWN: LeftButtonDown(PlatformLowSigned(lParam), PlatformHighSigned(lParam), lParam); return 0;
    case PM_RBUTTONDOWN:
        if (helpShown)
            CloseHelp();
        else if (hiScoresShown)
            CloseHiScores();
        else if (!matrixMode)
            rotating = true;
        return 0;
    case PM_RBUTTONUP: rotating = false; return 0;
    default: {
        PlatformMessage m = {window, message, wParam, lParam};
        return PlatformDefaultMessage(&m);
    }
    }
}
