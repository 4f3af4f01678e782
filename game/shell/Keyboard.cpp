// Keyboard.cpp -- playing from the keyboard: the field cursor, acting on it, and the letters of
// the overlay's buttons. Every action goes through the same set-ups and rules as the mouse's.
#include "shell/Keyboard.h"

#include "audio/3DSound.h"
#include "audio/Music.h"
#include "core/Globals.h"
#include "platform/Platform.h"
#include "play/Turn.h"
#include "rules/Table.h"

#include <cmath>

namespace {

constexpr unsigned Letter(char c) { return PK_A + (unsigned)(c - 'a'); }

// The angle the table is seen at this frame: the player's view, turned on by a launch's spin.
float ViewAngle() { return matrixMode ? count + matrixCount : count; }

void MoveCursor(unsigned key)
{
    // The first press shows the cursor where it stands, so the player sees it before it moves.
    if (!cursorShown) {
        cursorShown = true;
        return;
    }
    int dRow = 0, dCol = 0;
    if (!CursorStep(ViewAngle(), key, &dRow, &dCol)) return;
    const int row = cursorField / 9 + dRow, col = cursorField % 9 + dCol;
    if (row < 0 || row > 8 || col < 0 || col > 8) return;  // it stops at the edges
    cursorField = row * 9 + col;
}

}  // namespace

bool CursorStep(float angle, unsigned key, int* dRow, int* dCol)
{
    // The camera stands at (cos, sin) x 6 from the table's centre: away from it is the opposite
    // direction, and the screen's right is that turned a quarter clockwise seen from above.
    const float awayRow = -std::cos(angle), awayCol = -std::sin(angle);
    int upRow = 0, upCol = 0;
    if (std::fabs(awayRow) >= std::fabs(awayCol))
        upRow = awayRow > 0 ? 1 : -1;
    else
        upCol = awayCol > 0 ? 1 : -1;
    switch (key) {
    case PK_UP:
        *dRow = upRow;
        *dCol = upCol;
        return true;
    case PK_DOWN:
        *dRow = -upRow;
        *dCol = -upCol;
        return true;
    case PK_RIGHT:
        *dRow = upCol;
        *dCol = -upRow;
        return true;
    case PK_LEFT:
        *dRow = -upCol;
        *dCol = upRow;
        return true;
    default: return false;
    }
}

int CursorObject() { return (&game.board[0][0])[cursorField] != EMPTY ? 100 + cursorField : cursorField; }

void PlayKey(unsigned key, bool ctrl)
{
    switch (key) {
    case PK_UP:
    case PK_DOWN:
    case PK_LEFT:
    case PK_RIGHT: MoveCursor(key); return;
    case PK_SPACE:
    case PK_RETURN:
        // A hidden cursor is only shown: no key acts on a field the player cannot see.
        if (!cursorShown)
            cursorShown = true;
        else
            ClickObject(CursorObject());
        return;
    default: break;
    }
    // The letters are the buttons, under the buttons' rule: during a fade-out nothing counts.
    if (t.state == GS_FADE_OUT) return;
    if (key == Letter('l')) {
        ClickLaunchButton();
    } else if (key == Letter('n')) {
        ClickNewGame();
    } else if (key == Letter('s')) {
        if (playSound)
            DisableSound();
        else
            EnableSound();
    } else if (key == Letter('u') || (ctrl && key == Letter('z'))) {
        ClickUndo();
    } else if (key == Letter('m')) {
        if (playMusic)
            DisableMusic();
        else
            EnableMusic();
    }
}
