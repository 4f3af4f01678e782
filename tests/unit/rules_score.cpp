// rules_score.cpp -- points per explosion and what counts as one.
#include "rules/Algorithms.h"
#include "rules/Score.h"
#include "support/Boards.h"

#include <gtest/gtest.h>

// Checks the points for given ball counts, then the same scoring through whole boards.
// ScoreOfRestingBall loads a board, has CheckRestingBall examine one ball and returns what
// ScoreMarkedFields adds. Board, marks and score are globals, so the helper resets them on every
// call.
TEST(Score, PointsGrowWithTheBallsRemovedTogether)
{
    const int expected[][2] = {{4, 0}, {5, 10}, {6, 12}, {7, 18}, {8, 28}, {9, 42}, {10, 60}, {13, 138}};
    for (auto& e : expected) EXPECT_EQ(LinePoints(e[0]), e[1]) << e[0] << " balls";
}

namespace {
int ScoreOfRestingBall(const char* const rows[9], int row, int col)
{
    SetBoard(game.board, rows);
    ClearMarks(t.marks);
    t.linesFound = false;
    t.toRow = row;
    t.toCol = col;
    CheckRestingBall(row, col, true);
    // Zeroed after the check, so the result holds only what ScoreMarkedFields adds.
    game.score = 0;
    ScoreMarkedFields();
    return game.score;
}
}  // namespace

TEST(Score, CrossingLinesCountTheSharedBallOnce)
{
    const char* closed[9] = {"....3....", "....3....", "....3....", "....3....", "33333....",
                             ".........", ".........", ".........", "........."};
    // Five across and five down share (4, 4), so 9 balls score 42; counting it twice would give
    // 60.
    EXPECT_EQ(ScoreOfRestingBall(closed, 4, 4), 42);
}

TEST(Score, JokerClosingTwoColoursScoresAllNineBalls)
{
    const char* rows[9] = {"....2....", "....2....", "....2....", "....2....", "1111J....",
                           ".........", ".........", ".........", "........."};
    EXPECT_EQ(ScoreOfRestingBall(rows, 4, 4), 42);
}

TEST(Score, ANewGameStartsAtZero)
{
    game.score = 1234;
    t.Init();
    EXPECT_EQ(game.score, 0);
}
