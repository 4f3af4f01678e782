// Undo.h -- the game as it stood before the player's last move or launch: one step back, as the
// player may take it once, and the game a move still under way started from.
#pragma once
#include "rules/Game.h"

// A move or launch is set going: the game as it stands now is the one to go back to.
void KeepForUndo();

// There is a move or launch to take back: one was made since the game began or since the last
// step back.
bool UndoAvailable();

// Puts the game back as it was before the last move or launch; a second step back does nothing
// until the next move. False when there was nothing to take back.
bool TakeBack();

// Nothing to take back any more (a new game, a game taken up again).
void ForgetUndo();

// The game as it was when the move or launch under way was set going.
const Game& GameBeforeMove();
