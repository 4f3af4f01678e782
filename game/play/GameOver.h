// GameOver.h -- the end of a game on the screen: a full board keeps its last picture with "GAME
// OVER" for a moment before the fade; the high-score table shown over a paused game.
#pragma once
#include "rules/GameEnd.h"

// The game-over pause of a full board (GS_GAME_OVER), set when the board fills.
extern int gameOverRank;              // the rank the game took in the table; 0: it did not enter
extern float gameOverTime;            // what is left of the pause, in units of delta
const float kGameOverPause = 128.0f;  // four seconds

// The table shown over the frame. While it is shown the game underneath is paused: its time
// step is 0 and nothing of it moves. Opened by the trophy or H, closed by any click or key.
extern bool hiScoresShown;
extern HiScoreTable shownTable;  // what the view shows: the file as read when it opened
extern int shownNewest;          // the index in shownTable of this run's newest entry; -1: none
// The table's last line when it opened: that games of this run are not in its file, and why
// ("NOT SAVED: ..."); empty when every game is.
extern char shownNotice[256];
// The notice's first words, in English (the message id): "NOT SAVED", then the reason.
extern const char* const kNotSavedWords;

// A full board: the game enters the table, and the pause with "GAME OVER" begins.
void StartGameOver();
// One frame of the pause: it runs out after kGameOverPause units of delta.
void UpdateGameOver();
// The pause ends (it ran out, or a click): the fade to the next game, as after a full board.
void EndGameOverPause();

bool GamePaused();    // the game underneath waits: the table or the help page is shown
void OpenHiScores();  // shows the table, read afresh; not while the screen fades out
void CloseHiScores();

// Input for the table and the pause, before anything else sees it; true when it was theirs.
// A key: closes the shown table (any key), opens it (H), ends the pause (Space, Enter).
bool HiScoreKey(unsigned key);
// A left click at (x, y): closes the shown table (anywhere), or opens it from the trophy.
bool HiScoreClick(int x, int y);
