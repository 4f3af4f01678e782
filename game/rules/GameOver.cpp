// GameOver.cpp -- the end of a game and the shown table: recording a game once, the game-over
// pause of a full board, and the pause of the game while the table is shown.
#include "rules/GameOver.h"

#include "core/Files.h"
#include "core/Globals.h"
#include "effects/Overlay.h"
#include "platform/Platform.h"
#include "rules/HiScoreFile.h"
#include "rules/Score.h"
#include "rules/Table.h"

#include <cstring>
#include <ctime>

int gameEnd = GE_RUNNING;
int gameOverRank = 0;
float gameOverTime = 0;
const char* hiScorePath = kHiScoreFile;
bool hiScoresShown = false;
HiScoreTable shownTable;
int shownNewest = -1;

namespace {

// Games of this run that entered the table but could not be written yet (a full disk, a
// read-only folder). Every later write takes them along; the shown table includes them.
HiScoreEntry pending[kHiScoreEntries];
int nPending = 0;

// This run's newest entry, and how many equal entries stood before it when it entered: later
// equal games go behind it and earlier ones stay in front, so it is found again by that count.
HiScoreEntry newest;
bool hasNewest = false;
int newestEqualBefore = 0;

bool Same(const HiScoreEntry& a, const HiScoreEntry& b)
{
    return a.points == b.points && a.date == b.date && a.turns == b.turns;
}

void KeepPending(const HiScoreEntry& e)
{
    if (nPending == kHiScoreEntries) {
        // The weakest game, the newest among equals, cannot be in the best ten any more.
        int worst = 0;
        for (int i = 1; i < nPending; i++)
            if (pending[i].points <= pending[worst].points) worst = i;
        if (pending[worst].points >= e.points) return;
        for (int i = worst; i < nPending - 1; i++) pending[i] = pending[i + 1];
        nPending--;
    }
    pending[nPending++] = e;
}

const unsigned kKeyH = PK_A + 7;

}  // namespace

int Today()
{
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    if (!localtime_r(&now, &local)) return 0;
    return (local.tm_year + 1900) * 10000 + (local.tm_mon + 1) * 100 + local.tm_mday;
}

int RecordRunningGame(int how)
{
    if (gameEnd != GE_RUNNING) return 0;
    gameEnd = how;
    const HiScoreEntry game = {score, Today(), turns};
    if (!HiScoreValid(game)) return 0;

    HiScoreEntry games[kHiScoreEntries + 1];
    for (int i = 0; i < nPending; i++) games[i] = pending[i];
    games[nPending] = game;
    HiScoreTable merged;
    int rank = 0;
    if (HiScoreAddToFile(hiScorePath, games, nPending + 1, merged, rank))
        nPending = 0;
    else if (rank > 0)
        KeepPending(game);
    if (rank > 0) {
        newest = game;
        hasNewest = true;
        newestEqualBefore = 0;
        for (int i = 0; i < rank - 1; i++) newestEqualBefore += Same(merged.entries[i], game);
    }
    return rank;
}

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
    HiScoreReadFile(hiScorePath, shownTable);
    for (int i = 0; i < nPending; i++) HiScoreInsert(shownTable, pending[i]);
    shownNewest = -1;
    int equal = 0;
    for (int i = 0; hasNewest && i < shownTable.count && shownNewest < 0; i++)
        if (Same(shownTable.entries[i], newest) && equal++ == newestEqualBefore) shownNewest = i;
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
