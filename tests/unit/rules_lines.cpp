// rules_lines.cpp -- line detection, the joker as every colour, and the state a check leads to.
#include "core/Globals.h"
#include "rules/Algorithms.h"
#include "play/Turn.h"
#include "support/Boards.h"

#include <gtest/gtest.h>

namespace {

// One drawn board, the ball to examine at row and col, and what CheckLine must answer. In the
// drawing a dot is an empty field, a digit a colour and J the joker.
struct LineCase {
    const char* name;
    const char* rows[9];
    int row, col;
    bool found;
    const char* marks;  // nine rows of '.' or the distance
};

}  // namespace

TEST(CheckLine, RunsAndTheirDistances)
{
    // A line needs five touching balls that count as one colour. The marks number the steps from
    // the examined ball: with 1s in columns 2 to 6 and the check at column 6, column 2 gets 4 and
    // column 6 gets 0. Where no line is found the expected picture is all dots, so a run that is
    // too short must leave no marks behind.
    const LineCase cases[] = {
        {"fifth ball at the end",
         {".........", ".........", ".........", ".........", "..11111..", ".........", ".........", ".........",
          "........."},
         4,
         6,
         true,
         ".........\n.........\n.........\n.........\n..43210..\n.........\n.........\n.........\n.........\n"},
        {"fifth ball in the middle",
         {".........", ".........", ".........", ".........", "..11111..", ".........", ".........", ".........",
          "........."},
         4,
         4,
         true,
         ".........\n.........\n.........\n.........\n..21012..\n.........\n.........\n.........\n.........\n"},
        {"joker at the end of four",
         {".........", ".........", "...J.....", "...3.....", "...3.....", "...3.....", "...3.....", ".........",
          "........."},
         6,
         3,
         true,
         ".........\n.........\n...4.....\n...3.....\n...2.....\n...1.....\n...0.....\n.........\n.........\n"},
        {"gap breaks the run",
         {".........", ".........", ".........", ".........", "22.222...", ".........", ".........", ".........",
          "........."},
         4,
         4,
         false,
         ".........\n.........\n.........\n.........\n.........\n.........\n.........\n.........\n.........\n"},
        {"other colour breaks the run",
         {".........", ".........", ".........", ".........", "225222...", ".........", ".........", ".........",
          "........."},
         4,
         4,
         false,
         ".........\n.........\n.........\n.........\n.........\n.........\n.........\n.........\n.........\n"},
        {"four is not a line",
         {".........", ".........", ".........", ".........", ".....4444", ".........", ".........", ".........",
          "........."},
         4,
         5,
         false,
         ".........\n.........\n.........\n.........\n.........\n.........\n.........\n.........\n.........\n"},
        {"run to the edge, no wrap",
         {".........", ".........", ".........", "6........", "....66666", ".........", ".........", ".........",
          "........."},
         4,
         4,
         true,
         ".........\n.........\n.........\n.........\n....01234\n.........\n.........\n.........\n.........\n"},
        {"row and diagonal share the examined ball",
         {"7........", ".7.......", "..7......", "...7.....", "7777.....", ".........", ".........", ".........",
          "........."},
         4,
         4,
         false,
         nullptr},
        {"row and anti-diagonal",
         {"........5", ".......5.", "......5..", ".....5...", "55555....", ".........", ".........", ".........",
          "........."},
         4,
         4,
         true,
         "........4\n.......3.\n......2..\n.....1...\n43210....\n.........\n.........\n.........\n.........\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        if (!c.marks) continue;
        SetBoard(game.board, c.rows);
        // The marks are shared by all cases and the whole picture is compared below, so marks left
        // from the case before would show up as a difference.
        ClearMarks(t.marks);
        EXPECT_EQ(CheckLine(c.row, c.col, game.board, t.marks), c.found);
        EXPECT_EQ(MarksPicture(t.marks), c.marks);
    }
}

// The row and the diagonal are both full and meet at (4, 4), which is marked 0 once for both. A
// diagonal step counts as one, like a step along the row, so both far ends get 4.
TEST(CheckLine, TwoLinesThroughOneBall)
{
    const char* rows[9] = {"4........", ".4.......", "..4......", "...4.....", "44444....",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    ClearMarks(t.marks);
    ASSERT_TRUE(CheckLine(4, 4, game.board, t.marks));
    EXPECT_EQ(MarksPicture(t.marks), "4........\n.3.......\n..2......\n...1.....\n43210....\n"
                                     ".........\n.........\n.........\n.........\n");
}

// CheckRestingBall works on the globals game, t and ballSize, so each test starts from the values
// set here. The board is not among them: a test must fill it before it calls Rest.
class TurnEnd : public ::testing::Test {
protected:
    void SetUp() override
    {
        ClearMarks(t.marks);
        t.linesFound = false;
        // The starting values differ from those the tests expect after a change. A wave of 5 that
        // turns into -1, or a ballSize of 0.5 that turns into 0, must have been set by the check,
        // while a state still at GS_MOVING shows that nothing was started.
        t.state = GS_MOVING;
        t.wave = 5;
        t.waveDone = false;
        game.incoming[0] = GREEN;
        game.incoming[1] = BLUE;
        game.incoming[2] = YELLOW;
        ballSize = 0.5f;
    }
    // Puts the ball's field into the turn as its target before the check, so that t and the
    // arguments agree. With final set, a check without any line in the turn brings new balls;
    // without it, such a check leaves the state alone.
    void Rest(int row, int col, bool final)
    {
        t.toRow = row;
        t.toCol = col;
        CheckRestingBall(row, col, final);
    }
    // Walks the nine rows as one run of 81 fields. A joker is not EMPTY and so counts as a ball.
    static int Balls()
    {
        int n = 0;
        for (int i = 0; i < 81; i++) n += (&game.board[0][0])[i] != EMPTY;
        return n;
    }
};

TEST_F(TurnEnd, ALineExplodesWithoutNewBalls)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "..11111..",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    Rest(4, 4, true);
    EXPECT_EQ(t.state, GS_EXPLODING);
    EXPECT_TRUE(t.linesFound);
    EXPECT_TRUE(t.waveDone);
    EXPECT_EQ(t.wave, -1);
    // The five balls of the line are still on the board after the check. It only starts the
    // explosion, and a count above five would mean that new balls had arrived as well.
    EXPECT_EQ(Balls(), 5);
}

TEST_F(TurnEnd, NoLineBringsThreeBallsInThePreviewColours)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "..1111...",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    Rest(4, 2, true);
    EXPECT_EQ(t.state, GS_ARRIVING);
    // This has to stop the test on a wrong count, because the loop below reads three entries of
    // newCells.
    ASSERT_EQ(t.newCount, 3);
    EXPECT_EQ(Balls(), 7);
    EXPECT_EQ(ballSize, 0.0f);
    // newCells holds flat indices, row * 9 + col. The colours are compared in order with the
    // preview as it stands after the check, so entry 0 must be GREEN, entry 1 BLUE and entry 2
    // YELLOW.
    for (int i = 0; i < 3; i++) EXPECT_EQ((&game.board[0][0])[t.newCells[i]], game.incoming[i]);
}

// The colour goes up by 1 to the right, 3 downwards, 4 down to the right and 2 down to the left,
// counted modulo 7. None of these steps is a multiple of 7, so neighbours differ: (0, 0) gets 1,
// (0, 1) gets 2, (1, 0) gets 4 and (1, 1) gets 5.
TEST_F(TurnEnd, NoLineOnANearlyFullBoardFillsWhatIsFree)
{
    // No two neighbours in any direction share a colour, so no line can form.
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) game.board[row][col] = (COLORS)(1 + (col + 3 * row) % 7);
    // Two fields are freed, one fewer than the three balls that normally arrive. The check must
    // then place two and stop, which takes the board from 79 balls to 81.
    game.board[8][8] = EMPTY;
    game.board[0][1] = EMPTY;
    Rest(5, 5, true);
    EXPECT_EQ(t.state, GS_ARRIVING);
    EXPECT_EQ(t.newCount, 2);
    EXPECT_EQ(Balls(), 81);
}

TEST_F(TurnEnd, ArrivingBallWithoutLineChangesNothing)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "..1111...",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    Rest(4, 2, false);
    EXPECT_EQ(t.state, GS_MOVING);
    EXPECT_EQ(Balls(), 4);
}

// Seven balls stand side by side, but the joker makes only four with the 1s and four with the 3s.
// Each colour has to be counted by itself; adding both sides together would wrongly find a line.
TEST_F(TurnEnd, JokerBetweenTwoColoursOfThreeMakesNoLine)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "111J333..",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    Rest(4, 3, false);
    EXPECT_FALSE(t.linesFound);
    // Being tried as a colour must not leave the joker recoloured, even when no line comes of it.
    EXPECT_EQ(game.board[4][3], JOKER);
}

// As a 1 the joker completes columns 0 to 4. As a 3 it reaches only four, columns 4 to 7, so the
// 3s must stay unmarked although they touch it.
TEST_F(TurnEnd, JokerClosesFourOfOneColour)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "1111J333.",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    Rest(4, 4, true);
    EXPECT_EQ(t.state, GS_EXPLODING);
    EXPECT_EQ(game.board[4][4], JOKER) << "the joker stays a joker on the board";
    EXPECT_EQ(MarksPicture(t.marks), ".........\n.........\n.........\n.........\n43210....\n"
                                     ".........\n.........\n.........\n.........\n");
}

// The joker is a 1 for the row and a 2 for the column in the same check. Finding the first line
// must not end the search, and the marks of one colour must survive the trial of the other.
TEST_F(TurnEnd, JokerClosesLinesOfTwoColoursAtOnce)
{
    const char* rows[9] = {"....2....", "....2....", "....2....", "....2....", "1111J....",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    Rest(4, 4, true);
    EXPECT_EQ(t.state, GS_EXPLODING);
    EXPECT_EQ(MarksPicture(t.marks), "....4....\n....3....\n....2....\n....1....\n43210....\n"
                                     ".........\n.........\n.........\n.........\n");
}

// White is 7, the last colour before the joker, so a trial of the colours that stopped one short
// would miss this line.
TEST_F(TurnEnd, JokerCompletingOnlyWhiteStillExplodes)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "7777J....",
                           ".........", ".........", ".........", "........."};
    SetBoard(game.board, rows);
    Rest(4, 4, true);
    EXPECT_EQ(t.state, GS_EXPLODING);
    EXPECT_EQ(Balls(), 5) << "no balls arrive after a line";
}

TEST_F(TurnEnd, LinesFoundAccumulatesOverTheTurn)
{
    const char* rows[9] = {".........", ".........", ".........", ".........", "..11111..",
                           ".........", "..2......", ".........", "........."};
    SetBoard(game.board, rows);
    Rest(4, 4, false);
    ASSERT_EQ(t.state, GS_EXPLODING);
    // The lone 2 makes no line, and as a final check it would bring three balls if judged by
    // itself. Because linesFound is still set from the check before, the turn goes on exploding
    // and the count stays at 5 + 1 = 6.
    Rest(6, 2, true);
    EXPECT_EQ(t.state, GS_EXPLODING) << "a later check of the turn keeps the found line";
    EXPECT_EQ(Balls(), 6);
}
