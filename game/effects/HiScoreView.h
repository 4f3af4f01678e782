// HiScoreView.h -- the end of a game on screen: the game-over banner over the last board, and
// the high-score table over a darkened frame. Both are part of the overlay, drawn as they are
// given.
#pragma once
#include "rules/HiScore.h"

// The frame darkened a little, "GAME OVER", the points and, when the game entered the table,
// its rank (1: "NEW RECORD"; 0: none). Drawn before the fade square, so that it fades out with
// the board.
void DrawGameOverBanner(int points, int rank);

// The frame darkened, and the table over it, the entry `newest` (-1: none) in the hover
// colour. Drawn last, over the fades too.
void DrawHiScoreTable(const HiScoreTable& table, int newest);

// Text of capitals and digits in words separated by single spaces, drawn word by word (the
// font has no space), with its top-left corner at (x, y).
void DrawWords(const char* text, int x, int y, int size, const float* colour);
