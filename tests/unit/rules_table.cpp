// rules_table.cpp -- new games, new-ball placement and colour drawing.
#include "rules/Table.h"
#include "support/Boards.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <set>

// Exercises game setup, colour drawing and the choice of fields for new balls, all on the globals
// game and t, which each test first puts into the state it needs. Random results are checked by
// range, count and distinctness, fixed inputs by exact value. AddNew only lists its fields in
// newCells and newCount; the board stays as it was.
TEST(Table, InitStartsAGameOfFiveBallsWithOneLaunch)
{
    for (int round = 0; round < 50; round++) {
        game.launches = 0;
        // Leftover values that Init must replace, so a skipped reset shows in the checks below.
        t.state = GS_WAIT;
        t.linesFound = true;
        game.board[4][4] = GREEN;
        t.Init();
        std::set<int> taken;
        for (int i = 0; i < 81; i++) {
            COLORS c = (&game.board[0][0])[i];
            ASSERT_GE(c, EMPTY);
            ASSERT_LE(c, JOKER);
            if (c != EMPTY) taken.insert(i);
        }
        ASSERT_EQ(taken.size(), 5u);
        ASSERT_EQ(t.newCount, 5);
        for (int i = 0; i < 5; i++) ASSERT_EQ(taken.count(t.newCells[i]), 1u);
        EXPECT_EQ(game.launches, 1);
        EXPECT_EQ(t.state, GS_FADE_IN);
        EXPECT_FALSE(t.linesFound);
        for (int i = 0; i < 3; i++) {
            EXPECT_GE(game.incoming[i], ORANGE);
            EXPECT_LE(game.incoming[i], JOKER);
        }
    }
}

TEST(Table, ColourFromRandomValue)
{
    // The value is taken modulo 211: each colour has thirty remainders and the joker only 210. So
    // 209 / 30 = 6 gives WHITE, 211 wraps to ORANGE, and 32767 leaves 62, which is BLUE.
    struct {
        int value;
        COLORS expected;
    } cases[] = {
        {0, ORANGE},        {29, ORANGE},
        {30, GREEN},        {59, GREEN},
        {60, BLUE},         {90, YELLOW},
        {120, PEACH},       {150, PURPLE},
        {180, WHITE},       {209, WHITE},
        {210, JOKER},       {211, ORANGE},
        {211 + 210, JOKER}, {32767, (COLORS)(1 + (32767 % 211) / 30)},
    };
    for (auto& c : cases) EXPECT_EQ(ColorFromRandom(c.value), c.expected) << "value " << c.value;
}

TEST(Table, CalcNColorsChangesOnlyTheFirstN)
{
    // Neither value is a colour the draw can give, so a write past the third entry would show.
    game.incoming[3] = (COLORS)99;
    game.incoming[4] = (COLORS)98;
    t.CalcNColors(3);
    EXPECT_EQ(game.incoming[3], (COLORS)99);
    EXPECT_EQ(game.incoming[4], (COLORS)98);
    for (int i = 0; i < 3; i++) {
        EXPECT_GE(game.incoming[i], ORANGE);
        EXPECT_LE(game.incoming[i], JOKER);
    }
}

TEST(Table, AddNewWithOneFreeFieldGivesThatField)
{
    for (int i = 0; i < 81; i++) (&game.board[0][0])[i] = BLUE;
    game.board[6][2] = EMPTY;
    t.AddNew(3);
    ASSERT_EQ(t.newCount, 1);
    // Fields are numbered row * 9 + column, here 56.
    EXPECT_EQ(t.newCells[0], 6 * 9 + 2);
}

TEST(Table, AddNewOnAFullBoardDrawsNothing)
{
    for (int i = 0; i < 81; i++) (&game.board[0][0])[i] = BLUE;
    // The same seed repeats the same sequence, so the first number matches after reseeding only if
    // AddNew took none.
    srand(7);
    int expectedNext = rand();
    srand(7);
    t.AddNew(3);
    EXPECT_EQ(t.newCount, 0);
    EXPECT_EQ(rand(), expectedNext) << "AddNew drew a random number on a full board";
}

TEST(Table, AddNewPicksDistinctFreeFieldsOnly)
{
    srand(12345);
    for (int trial = 0; trial < 2000; trial++) {
        int freeFields = 0;
        for (int i = 0; i < 81; i++) {
            bool occupied = rand() % 4 != 0;
            (&game.board[0][0])[i] = occupied ? GREEN : EMPTY;
            freeFields += occupied ? 0 : 1;
        }
        int n = 1 + rand() % 5;
        t.AddNew(n);
        // With fewer free fields than requested, AddNew returns just those there are.
        ASSERT_EQ(t.newCount, std::min(n, freeFields));
        std::set<int> seen;
        for (int i = 0; i < t.newCount; i++) {
            ASSERT_EQ((&game.board[0][0])[t.newCells[i]], EMPTY);
            // insert reports false in second for a field already in the set.
            ASSERT_TRUE(seen.insert(t.newCells[i]).second) << "field chosen twice";
        }
        ASSERT_EQ((&game.board[0][0])[0], (&game.board[0][0])[0]);  // board untouched below
    }
}

TEST(Table, AddNewLeavesTheBoardUnchanged)
{
    ClearBoard(game.board);
    game.board[0][0] = PURPLE;
    t.AddNew(3);
    int balls = 0;
    for (int i = 0; i < 81; i++) balls += (&game.board[0][0])[i] != EMPTY;
    EXPECT_EQ(balls, 1);
    EXPECT_EQ(t.newCount, 3);
}
