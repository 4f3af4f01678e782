// HiScoreView.h -- the end of a game on screen: the game-over banner over the last board, and
// the high-score table over a darkened frame. Both are part of the overlay (DrawOverlay).
#pragma once

// In GS_GAME_OVER and the fade-out that follows it: the frame darkened a little, "GAME OVER",
// the points and, when the game entered the table, its rank ("NEW RECORD" for the first).
// Drawn before the fade square, so that it fades out with the board.
void DrawGameOverBanner();

// While the table is shown: the frame darkened, and the table over it, this run's newest
// entry in the hover colour. Drawn last, over the fades too.
void DrawHiScoreTable();

// Text of capitals and digits in words separated by single spaces, drawn word by word (the
// font has no space), with its top-left corner at (x, y).
void DrawWords(const char* text, int x, int y, int size, const float* colour);
