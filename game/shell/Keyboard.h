// Keyboard.h -- playing from the keyboard: the field cursor the arrows move, Space and Enter
// acting on it as a left click does, and the letters that press the overlay's buttons.
#pragma once

// The cursor's step for an arrow key at the view angle `angle` (radians, as `count`): up goes
// away from the camera and right to the screen's right, each along the table's axis closest
// to that direction. false, with nothing set, for a key that is not an arrow.
bool CursorStep(float angle, unsigned key, int* dRow, int* dCol);

// The table object a left click on the cursor's field would hit: 100 + the field when a ball
// stands on it, else the field itself (the names the picking gives).
int CursorObject();

// One key of play: the arrows, Space, Return and the letters L, N, S, M and U, and Z with Ctrl
// held (both take the last move back). Any other key does nothing.
void PlayKey(unsigned key, bool ctrl = false);
