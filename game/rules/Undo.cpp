// Undo.cpp -- the one game kept from before the last move or launch.
#include "rules/Undo.h"

namespace {
Game before;             // game when the last move or launch was set going
bool available = false;  // `before` may be taken back
}  // namespace

void KeepForUndo()
{
    before = game;
    available = true;
}

bool UndoAvailable() { return available; }

bool TakeBack()
{
    if (!available) return false;
    game = before;
    available = false;
    return true;
}

void ForgetUndo() { available = false; }

const Game& GameBeforeMove() { return before; }
