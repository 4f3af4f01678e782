// GameOver.cpp -- the end of a game on the screen: the game-over pause of a full board, and the
// pause of the game while the high-score table is shown.
#include "play/GameOver.h"

#include "core/Globals.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "rules/Table.h"

int gameOverRank = 0;
float gameOverTime = 0;
bool hiScoresShown = false;
HiScoreTable shownTable;
int shownNewest = -1;

namespace {
const unsigned kKeyH = PK_A + 7;
}  // namespace

void StartGameOver()
{
    gameOverRank = RecordRunningGame(GE_BOARD_FULL);
    gameOverTime = kGameOverPause;
    t.state = GS_GAME_OVER;
}

void UpdateGameOver()
{
    if (t.state != GS_GAME_OVER) return;
    gameOverTime -= delta;
    if (gameOverTime <= 0) EndGameOverPause();
}

void EndGameOverPause()
{
    if (t.state != GS_GAME_OVER) return;
    t.state = GS_FADE_OUT;
    sbMaster.rgba[3] = 0;
}

bool GamePaused() { return hiScoresShown; }

void OpenHiScores()
{
    if (t.state == GS_FADE_OUT) return;
    ReadShownTable(shownTable, shownNewest);
    hiScoresShown = true;
    // The frame drawn next is paused already, not one step later.
    delta = matrixDelta = 0;
}

void CloseHiScores() { hiScoresShown = false; }

bool HiScoreKey(unsigned key)
{
    if (hiScoresShown) {
        CloseHiScores();
        return true;
    }
    if (key == kKeyH) {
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
