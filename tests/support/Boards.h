// Boards.h -- builds boards for rule tests from rows of characters.
#pragma once
#include "rules/Table.h"

#include <cstring>
#include <string>

// Each of the nine strings is one row; '.' is empty, '1'-'7' a colour, 'J' a joker.
inline void SetBoard(COLORS (*board)[9], const char* const rows[9])
{
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) {
            char ch = rows[row][col];
            board[row][col] = ch == '.' ? EMPTY : ch == 'J' ? JOKER : (COLORS)(ch - '0');
        }
}

inline void ClearBoard(COLORS (*board)[9])
{
    for (int i = 0; i < 81; i++) (&board[0][0])[i] = EMPTY;
}

inline void ClearMarks(int (*marks)[9])
{
    for (int i = 0; i < 81; i++) (&marks[0][0])[i] = -1;
}

// The marks as nine rows: '.' for -1, otherwise the digit.
inline std::string MarksPicture(int (*marks)[9])
{
    std::string s;
    for (int row = 0; row < 9; row++) {
        for (int col = 0; col < 9; col++) s += marks[row][col] < 0 ? '.' : (char)('0' + marks[row][col]);
        s += '\n';
    }
    return s;
}

// The game's table full but for (0, 0), (0, 1) and (1, 0), in a pattern where no two neighbours
// match: neither the move of (1, 1) to (1, 0) nor three new orange balls can make five in a row,
// so the arrivals fill the table. No launch is left.
inline void AllButThreeFields()
{
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) game.board[row][col] = (COLORS)(1 + (col + 3 * row) % 7);
    game.board[0][0] = EMPTY;
    game.board[0][1] = EMPTY;
    game.board[1][0] = EMPTY;
    game.launches = 0;
    game.incoming[0] = game.incoming[1] = game.incoming[2] = ORANGE;
}
