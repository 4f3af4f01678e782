// Table.h -- the turn played on the game: the selected ball, the move, the waves of a burst and
// the arrivals (the one Table `t`), and the record of a launch in flight (`r`).
#pragma once
#include "rules/Game.h"

// The turn state held in Table::state.
enum GAME_STATE : int {
    GS_WAIT = 0,
    GS_SELECTED,
    GS_MOVING,
    GS_EXPLODING,
    GS_ARRIVING,
    GS_FADE_IN,
    GS_LAUNCHING,
    GS_AIMING,
    GS_FADE_OUT,
    GS_GAME_OVER  // the board is full: its last picture stays with "GAME OVER" before the fade-out
};

// The turn in progress on `game`. One instance, `t`, zero at start and set up by Init.
// Invariants once Init has run: `state` is a GAME_STATE; newCells[0..newCount-1] are distinct
// field indices; path[0..pathLen-1] is a chain of orthogonal neighbours.
class Table {
public:
    float ballX, ballY, ballZ;  // bouncing or moving ball, table coordinates
    int dirRow, dirCol;         // direction of the current step of a move
    int bounceDir;              // +1 rising, -1 falling
    int explosionCount;         // fields started in the current wave
    int wave;                   // current explosion wave, -1 before the first
    int selected;               // field index of the selected / moving ball
    int step;                   // completed steps of the current move
    int curRow, curCol;         // field that holds the ball in game.board
    int nextRow, nextCol;       // field the moving ball heads for
    int fromRow, fromCol;       // ball's field when a move or launch was ordered
    int toRow, toCol;           // clicked target; also the field the line check examines
    int path[81];               // field indices of the move, start to target
    int pathLen;                // entries in path, both ends included; 0 without a path
    bool waveDone;              // the next exploding frame starts a new wave
    bool linesFound;            // a line check of this turn found a line
    bool selectMode;            // the frame being drawn is the picking pass
    int newCount;               // valid entries of newCells
    int newCells[81];           // fields chosen for arriving balls
    int state;                  // GAME_STATE
    int marks[9][9];            // explosion wave of each field, or -1

    void Init();              // new game: five balls on game.board, one launch, the fade-in
    void AddNew(int n);       // choose min(n, free) different free fields of game.board
    void CalcNColors(int n);  // draw game.incoming[0..n-1]
};

// A launched ball in flight. One instance, `r`, filled when a launch begins.
struct Flight {
    int originRow, originCol;
    float startX, startY;
    float endX, endY;
    float angle;  // 0 at the start, pi at the landing
    float distance;
    float dirX, dirY;
    bool landed;
    bool trailDone;
};

extern Table t;
extern Flight r;
