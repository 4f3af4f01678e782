// HiScoreView.h -- the end of a game on screen: the game-over banner over the last board, and
// the high-score table over a darkened frame. Both are part of the overlay, drawn as they are
// given.
#pragma once
#include "rules/HiScore.h"

// The words of the banner and the table, in English: the message ids of the player's language.
extern const char* const kGameOverWords;   // "GAME OVER"
extern const char* const kNewRecordWords;  // "NEW RECORD"
extern const char* const kRankWord;        // "RANK", before the rank's number
extern const char* const kTableTitle;      // "HIGH SCORES"
extern const char* const kNameHeader, *const kPointsHeader, *const kDateHeader, *const kTurnsHeader;
extern const char* const kNoGamesWords;  // "NO GAMES YET", in an empty table

// The frame darkened a little, "GAME OVER", the points and, when the game entered the table,
// its rank (1: "NEW RECORD"; 0: none). Drawn before the fade square, so that it fades out with
// the board.
void DrawGameOverBanner(int points, int rank);

// The frame darkened, and the table over it on a dark panel, the entry `newest` (-1: none) in the
// hover colour; under the lines, `notice` when it is not null (that the table could not be
// written, and why). Drawn last, over the fades too.
void DrawHiScoreTable(const HiScoreTable& table, int newest, const char* notice = nullptr);
