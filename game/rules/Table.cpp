// Table.cpp -- the game and the turn's storage, the colour tables, new games and new-ball placement.
#include "rules/Table.h"

#include "rules/GameEnd.h"
#include "rules/Undo.h"

#include <chrono>
#include <cstdlib>

// Zero but for the move mode until the scene set-up starts the first game.
Game game = {{}, {}, 0, 0, 0, true};
Table t;    // zero until the scene set-up starts the first game
Flight r;   // zero until the first launch

const int color[8][3] = {
    {255, 128, 64},  {170, 255, 100}, {120, 180, 255}, {255, 240, 0},
    {255, 192, 128}, {255, 121, 255}, {200, 200, 200}, {200, 200, 200},
};
const int lcolor[8][3] = {
    {255, 0, 0},  {0, 255, 0},    {0, 192, 255},   {255, 255, 0},
    {255, 30, 0}, {255, 20, 255}, {200, 200, 200}, {200, 200, 200},
};
const int colArr[7] = {1, 2, 3, 4, 5, 6, 7};
// GL_LIGHT1 ... GL_LIGHT7 are 0x4001 ... 0x4007; spelled out so the rules need no GL header.
const int avLight[8] = {0x4001, 0x4002, 0x4003, 0x4004, 0x4005, 0x4006, 0x4007, 0};

bool operator==(const Game& a, const Game& b)
{
    for (int i = 0; i < 81; i++)
        if ((&a.board[0][0])[i] != (&b.board[0][0])[i]) return false;
    for (int i = 0; i < 5; i++)
        if (a.incoming[i] != b.incoming[i]) return false;
    return a.score == b.score && a.turns == b.turns && a.launches == b.launches && a.rrr == b.rrr;
}

COLORS ColorFromRandom(int value)
{
    static const COLORS pick[8] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE, JOKER};
    return pick[(value % 211) / 30];
}

COLORS RandomColor() { return ColorFromRandom(rand()); }

static unsigned MillisecondClock()
{
    using namespace std::chrono;
    return (unsigned)duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

void Table::Init()
{
    game.launches = 1;
    game.score = 0;
    game.turns = 0;
    gameEnd = GE_RUNNING;
    ForgetUndo();  // a new game has no move to take back
    state = GS_FADE_IN;
    linesFound = false;
    for (int i = 0; i < 81; i++) (&game.board[0][0])[i] = EMPTY;
    srand(MillisecondClock());
    for (int i = 0; i < 5; i++) game.incoming[i] = RandomColor();
    AddNew(5);
    for (int i = 0; i < newCount; i++) (&game.board[0][0])[newCells[i]] = game.incoming[i];
    CalcNColors(3);
}

void Table::AddNew(int n)
{
    int list[81];
    int f = 0;
    for (int i = 0; i < 81; i++)
        if ((&game.board[0][0])[i] == EMPTY) list[f++] = i;

    newCount = n < f ? n : f;
    for (int i = 0; i < newCount; i++) {
        int candidate;
        bool taken;
        do {
            candidate = list[rand() % f];
            taken = false;
            for (int k = 0; k < i; k++)
                if (newCells[k] == candidate) taken = true;
        } while (taken);
        newCells[i] = candidate;
    }
}

void Table::CalcNColors(int n)
{
    for (int i = 0; i < n; i++) game.incoming[i] = RandomColor();
}
