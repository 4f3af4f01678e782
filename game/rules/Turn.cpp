// Turn.cpp -- the turn state machine's globals and its frame updates.
#include "rules/Turn.h"

#include "rules/Table.h"

// At -pi/2 SetUpCamera puts the eye at x 4.5, y -1.5.
float count = -1.5707963f;
float matrixCount = 0;
bool matrixMode = false;
bool matrixDone = false;
float nextRot = 0;
float ballSize = 0;
float z0 = 0;
float v0[3] = {0, 0, 0};
float shift = 0;
float cat = 0.01f, qat = 0.2f;
bool rrr = true;
bool quitGame = false;

bool NotCreatingOn(int row, int col)
{
    // Outside GS_ARRIVING, whatever newCells still holds is ignored.
    if (t.state != GS_ARRIVING)
        return true;
    // Cells are numbered row * 9 + col: row 2, column 3 is 21.
    for (int i = 0; i < t.newCount; i++)
        if (t.newCells[i] == row * 9 + col)
            return false;
    return true;
}
