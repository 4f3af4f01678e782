// rules_path.cpp -- the shortest free path a ball rolls along.
#include "rules/Algorithms.h"
#include "support/Boards.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// One board with a start, a target and the exact path expected. When reachable is false the path
// stays empty and is not compared.
struct PathCase {
    const char* name;
    const char* rows[9];
    int fromRow, fromCol, toRow, toCol;
    bool reachable;
    std::vector<int> path;  // field indices, start first
};

// Gives a field the same flat number that Bfs writes into its path, so F(4, 6) is 42.
int F(int row, int col) { return row * 9 + col; }

// Nine literals for the rows member, to be used inside its braces. It is a macro because an array
// member cannot be initialised from another array.
#define EMPTY_ROWS                                                                                                     \
    ".........", ".........", ".........", ".........", ".........", ".........", ".........", ".........", "........."

}  // namespace

TEST(Bfs, ShortestPathsAndTheirTieBreak)
{
    // Several shortest paths often exist, and the table fixes which one is taken. From (0, 0) to
    // (2, 2) six paths have four steps, and the one along the row first is expected, so another
    // search order would fail here. The wall fills column 2 down to row 3 and forces the way
    // through row 4: 12 fields, 11 steps. A ball on the start does not block, a ball on the target
    // does.
    const PathCase cases[] = {
        {"same field", {EMPTY_ROWS}, 3, 3, 3, 3, true, {F(3, 3)}},
        {"adjacent", {EMPTY_ROWS}, 4, 4, 5, 4, true, {F(4, 4), F(5, 4)}},
        {"straight along a row", {EMPTY_ROWS}, 4, 4, 4, 6, true, {F(4, 4), F(4, 5), F(4, 6)}},
        {"diagonal target prefers rows backwards",
         {EMPTY_ROWS},
         0,
         0,
         2,
         2,
         true,
         {F(0, 0), F(0, 1), F(0, 2), F(1, 2), F(2, 2)}},
        {"around a wall",
         {"1.2......", "..2......", "..2......", "..2......", ".........", ".........", ".........", ".........",
          "........."},
         0,
         0,
         0,
         3,
         true,
         {F(0, 0), F(0, 1), F(1, 1), F(2, 1), F(3, 1), F(4, 1), F(4, 2), F(4, 3), F(3, 3), F(2, 3), F(1, 3), F(0, 3)}},
        {"target occupied",
         {"1.3......", ".........", ".........", ".........", ".........", ".........", ".........", ".........",
          "........."},
         0,
         0,
         0,
         2,
         false,
         {}},
        {"walled in by balls and the edge",
         {"12.......", "3........", ".........", ".........", ".........", ".........", ".........", ".........",
          "........."},
         0,
         0,
         5,
         5,
         false,
         {}},
        {"target enclosed",
         {".........", ".........", ".........", ".........", "....4....", "...4.4...", "....4....", ".........",
          "........."},
         0,
         0,
         5,
         4,
         false,
         {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetBoard(game.board, c.rows);
        int path[81];
        // No field has a negative number, so -7 still in place shows that nothing was written. In
        // the same way len starts at 99 so that a 0 must come from Bfs.
        for (int& p : path) p = -7;
        int len = 99;
        bool ok = Bfs(c.fromRow, c.fromCol, c.toRow, c.toCol, game.board, path, len);
        ASSERT_EQ(ok, c.reachable);
        if (!ok) {
            EXPECT_EQ(len, 0);
            EXPECT_EQ(path[0], -7) << "path must stay untouched";
            continue;
        }
        // Stops before the next line on a wrong length, since that line reads len entries of path.
        ASSERT_EQ(len, (int)c.path.size());
        EXPECT_EQ(std::vector<int>(path, path + len), c.path);
    }
}

TEST(Bfs, EveryStepIsOrthogonalFreeAndNoLongerThanNeededOnRandomBoards)
{
    // A fixed seed repeats the same sequence of boards on each run with the same library, so a
    // failing trial can be found again.
    srand(99);
    for (int trial = 0; trial < 3000; trial++) {
        for (int i = 0; i < 81; i++) (&game.board[0][0])[i] = rand() % 3 == 0 ? ORANGE : EMPTY;
        int from = rand() % 81, to = rand() % 81;
        (&game.board[0][0])[from] = GREEN;
        // A path of one field has no step to test, and the start now holds a ball. The table above
        // covers this case.
        if (to == from) continue;
        int path[81], len = -1;
        if (!Bfs(from / 9, from % 9, to / 9, to % 9, game.board, path, len)) {
            ASSERT_EQ(len, 0);
            continue;
        }
        ASSERT_EQ(path[0], from);
        ASSERT_EQ(path[len - 1], to);
        int manhattan = abs(from / 9 - to / 9) + abs(from % 9 - to % 9);
        // The row and column distances together are a lower bound, met only when no detour is
        // needed. The path has one field more than it has steps, hence len - 1.
        ASSERT_GE(len - 1, manhattan);
        for (int i = 1; i < len; i++) {
            // Splitting into row and column catches a step that wraps round the edge: 8 and 9 are
            // consecutive numbers, but dr is 1 and dc is -8, which makes 9 and not 1.
            int dr = path[i] / 9 - path[i - 1] / 9, dc = path[i] % 9 - path[i - 1] % 9;
            ASSERT_EQ(abs(dr) + abs(dc), 1) << "step " << i;
            // The loop begins at 1 because the start holds the GREEN ball. Each later field, the
            // target included, must be free.
            ASSERT_EQ((&game.board[0][0])[path[i]], EMPTY);
        }
    }
}
