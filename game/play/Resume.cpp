// Resume.cpp -- keeping the running game when the program ends, and taking it up at the start.
#include "play/Resume.h"

#include "core/Globals.h"
#include "play/Turn.h"
#include "rules/GameEnd.h"
#include "rules/SavedGame.h"
#include "rules/Table.h"
#include "rules/Undo.h"

bool TakeUpKeptGame()
{
    Game kept;
    float view = 0;
    if (TakeSavedGame(savedGamePath, kept, view) != SG_TAKEN) return false;
    game = kept;
    count = view;
    ForgetUndo();
    ShowLaunchMode();  // a game kept with its launch armed shows it so
    return true;
}

void KeepRunningGameAtExit()
{
    if (gameEnd != GE_RUNNING) return;
    const bool midway =
        t.state == GS_MOVING || t.state == GS_EXPLODING || t.state == GS_ARRIVING || t.state == GS_LAUNCHING;
    if (KeepSavedGame(savedGamePath, midway ? GameBeforeMove() : game, count)) {
        gameEnd = GE_KEPT;
        return;
    }
    RecordRunningGame(GE_CLOSED);
}
