// GameEnd.h -- the end of a game as the high-score table keeps it: the running game enters the
// table once, in its file or, until that can be written, in this run's memory; the table as the
// player is shown it, with this run's newest entry found again.
#pragma once
#include "rules/HiScoreFile.h"

// How the running game ended; GE_RUNNING until it does. Set once, when the game enters the
// table (or would, with points); every new game (Table::Init) sets GE_RUNNING again.
enum GAME_END : int {
    GE_RUNNING = 0,
    GE_BOARD_FULL,  // the last free field was taken
    GE_NEW_GAME,    // the player started a new game
    GE_CLOSED,      // the program ends: the window closed, the close button, a quit signal
    GE_KEPT         // the program ends and the game is kept for the next start
};
extern int gameEnd;

// The table's file: kHiScoreFile in the game folder (the working directory). Set once, before
// the first game ends; the tests point it into a scratch folder.
extern const char* hiScorePath;

// Ends the running game the way `how` says, once: a game with points enters the table (its
// file, or until it can be written, this run's memory) under the player's name (PlayerName).
// Returns its rank, 0 when it did not enter or had ended before. The file's lock is tried once,
// never waited for: a frame calls this.
int RecordRunningGame(int how);

// Writes the games this run could not write yet (the file locked by another game, a full disk)
// to the table's file; true when none is left. Without waitForLock (a frame's) the lock is tried
// once; the program's end waits for it a few seconds and says on standard error what could not
// be written.
bool SavePendingGames(bool waitForLock);

// The table to show: the file as it reads now with the games this run could not write yet, and
// the index in it of this run's newest entry (-1: none).
void ReadShownTable(HiScoreTable& table, int& newest);

// Why the table's file does not hold every game of this run that entered it: what the last
// write that failed said, while games wait in this run's memory; HSW_NONE when none waits.
HiScoreWriteError UnsavedGamesReason();

// Today's date, YYYYMMDD, on the local calendar.
int Today();
