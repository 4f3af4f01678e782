// Algorithms.h -- path search over free fields, line detection, and the end-of-move line check.
#pragma once
#include "rules/Table.h"

// Shortest orthogonal path over EMPTY fields from (fromRow, fromCol) to (toRow, toCol).
// On success path[0..len-1] holds the field indices, start first; on failure len = 0
// and path is untouched. Among equally short paths, the backward walk from the target
// prefers the lower row, the higher row, the lower column, the higher column.
bool Bfs(int fromRow, int fromCol, int toRow, int toCol, COLORS (*board)[9], int* path, int& len);

// True when a run of five or more of board[row][col]'s colour (jokers count as it) passes
// through (row, col); marks every such run with its distance from (row, col). Never clears marks.
bool CheckLine(int row, int col, COLORS (*board)[9], int (*marks)[9]);

// Checks t's field (toRow, toCol) on game.board: with a line the turn explodes; without one and
// with `final`, three new balls arrive; otherwise nothing changes. Returns t.linesFound: whether
// the turn explodes, so that its caller can silence what a burst silences.
bool CrazyCheck(bool final);

// Checks the ball that has just come to rest on (row, col), trying a joker as each colour.
// Returns t.linesFound afterwards.
bool CheckRestingBall(int row, int col, bool final);
