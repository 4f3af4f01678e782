// rules_score.cpp -- points per explosion and what counts as one.
#include "render/OverlayLayout.h"
#include "rules/Algorithms.h"
#include "rules/Score.h"
#include "support/Boards.h"

#include <gtest/gtest.h>

// Checks the points for a number of removed balls, then the same points reached through the board,
// where a resting ball marks its lines and the marked fields are scored. The rest covers the reset
// of the global score by a new game and the position of the score's digits.
TEST(Score, PointsGrowWithTheBallsRemovedTogether)
{
    // From five balls on the values follow 10 + 2 * (n - 5) squared: 9 balls give 10 + 2 * 16 =
    // 42.
    const int expected[][2] = {{4, 0}, {5, 10}, {6, 12}, {7, 18}, {8, 28}, {9, 42}, {10, 60}, {13, 138}};
    for (auto& e : expected) EXPECT_EQ(LinePoints(e[0]), e[1]) << e[0] << " balls";
}

namespace {
int ScoreOfRestingBall(const char* const rows[9], int row, int col)
{
    SetBoard(t.board, rows);
    // t outlives each test, so old marks must go before the check adds its own.
    ClearMarks(t.marks);
    t.linesFound = false;
    t.toRow = row;
    t.toCol = col;
    CheckRestingBall(row, col, true);
    score = 0;
    ScoreMarkedFields();
    return score;
}
}  // namespace

TEST(Score, CrossingLinesCountTheSharedBallOnce)
{
    const char* closed[9] = {"....3....", "....3....", "....3....", "....3....", "33333....",
                             ".........", ".........", ".........", "........."};
    // Nine different fields give 42; counting the corner twice would make ten balls and 60.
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
    score = 1234;
    t.Init();
    EXPECT_EQ(score, 0);
}

TEST(Score, DigitsGrowToTheLeftFromAFixedRightEdge)
{
    // 1024 x 768: digits of size 38, right edge at 0.995 W = 1018.
    EXPECT_EQ(ScoreTextX(1024, 38, 1), 980);
    EXPECT_EQ(ScoreTextX(1024, 38, 2), 942);
    EXPECT_EQ(ScoreTextX(1024, 38, 3), 904);
    // 0.995 of 640 is 636.8; less 24, without the fraction, that is 612.
    EXPECT_EQ(ScoreTextX(640, 24, 1), 612);
}
