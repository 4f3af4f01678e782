// GameOver.cpp -- the end of a game on the screen: the game-over pause of a full board, and the
// pause of the game while the high-score table is shown.
#include "play/GameOver.h"
#include "core/Text.h"

#include "core/Globals.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "play/Help.h"
#include "rules/Table.h"

#include <cstdio>
#include <cstring>

// Takes a full board from GS_GAME_OVER to GS_FADE_OUT: StartGameOver records the game and sets the
// time, UpdateGameOver counts it down, and EndGameOverPause starts the fade. The high-score table
// is a flag beside t.state, not a state of its own, so closing it uncovers the state that lay
// beneath. Keys and clicks go to a shown table first.
int gameOverRank = 0;
float gameOverTime = 0;
bool hiScoresShown = false;
HiScoreTable shownTable;
int shownNewest = -1;
char shownNotice[256] = "";

namespace {
const unsigned kKeyH = PK_A + 7;
}  // namespace

const char* const kNotSavedWords = N_("NOT SAVED");

void StartGameOver()
{
    gameOverRank = RecordRunningGame(GE_BOARD_FULL);
    gameOverTime = kGameOverPause;
    t.state = GS_GAME_OVER;
}

void UpdateGameOver()
{
    if (t.state != GS_GAME_OVER) return;
    // A paused game's delta is 0, so this time stands still under the table.
    gameOverTime -= delta;
    if (gameOverTime <= 0) EndGameOverPause();
}

void EndGameOverPause()
{
    if (t.state != GS_GAME_OVER) return;
    t.state = GS_FADE_OUT;
    // The fade square starts clear; UpdateFadeOut raises its alpha until it passes 1.
    sbMaster.rgba[3] = 0;
}

bool GamePaused() { return hiScoresShown || helpShown; }

void OpenHiScores()
{
    if (t.state == GS_FADE_OUT) return;
    ReadShownTable(shownTable, shownNewest);
    const HiScoreWriteError unsaved = UnsavedGamesReason();
    shownNotice[0] = 0;
    if (unsaved.failure != HSW_NONE)
        std::snprintf(shownNotice, sizeof shownNotice, "%s: %s%s%s", _(kNotSavedWords),
                      _(HiScoreFailureText(unsaved.failure)), unsaved.error ? ": " : "",
                      unsaved.error ? std::strerror(unsaved.error) : "");
    hiScoresShown = true;
    // The frame drawn next is paused already, not one step later.
    delta = matrixDelta = 0;
}

void CloseHiScores() { hiScoresShown = false; }

bool HiScoreKey(unsigned key)
{
    // Tested first, so H closes a shown table and Space does not also end the game-over pause.
    if (hiScoresShown) {
        CloseHiScores();
        return true;
    }
    if (key == kKeyH) {
        // During a fade-out this opens nothing, yet the key counts as used.
        OpenHiScores();
        return true;
    }
    if (t.state == GS_GAME_OVER && (key == PK_SPACE || key == PK_RETURN)) {
        EndGameOverPause();
        return true;
    }
    return false;
}

bool HiScoreClick(int x, int y)
{
    if (hiScoresShown) {
        CloseHiScores();
        return true;
    }
    if (t.state == GS_FADE_OUT || !sbHiScore.IsInside(x, y)) return false;
    OpenHiScores();
    return true;
}
