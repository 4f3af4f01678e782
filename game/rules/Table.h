// Table.h -- the game state: field contents, the one Table, the launch record and the colour tables.
#pragma once

// What a field holds; stored as a 32-bit int.
enum COLORS : int {
    EMPTY = 0,
    ORANGE,
    GREEN,
    BLUE,
    YELLOW,
    PEACH,
    PURPLE,
    WHITE,
    JOKER
};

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

// The whole game state. One instance, `t`, zero at start and set up by Init.
// Invariants once Init has run: `state` is a GAME_STATE; board values are COLORS;
// newCells[0..newCount-1] are distinct field indices; path[0..pathLen-1] is a
// chain of orthogonal neighbours. The field order is fixed.
class Table {
public:
    float ballX, ballY, ballZ;  // bouncing or moving ball, table coordinates
    int dirRow, dirCol;         // direction of the current step of a move
    int bounceDir;              // +1 rising, -1 falling
    int explosionCount;         // fields started in the current wave
    int wave;                   // current explosion wave, -1 before the first
    int selected;               // field index of the selected / moving ball
    int step;                   // completed steps of the current move
    int curRow, curCol;         // field that holds the ball in `board`
    int nextRow, nextCol;       // field the moving ball heads for
    int fromRow, fromCol;       // ball's field when a move or launch was ordered
    int toRow, toCol;           // clicked target; also the field the line check examines
    int path[81];               // field indices of the move, start to target
    int pathLen;                // entries in path, both ends included; 0 without a path
    int launches;               // launches left in this game
    bool waveDone;              // the next exploding frame starts a new wave
    bool linesFound;            // a line check of this turn found a line
    bool selectMode;            // the frame being drawn is the picking pass
    COLORS board[9][9];         // board[row][col]; flat index row * 9 + col
    int newCount;               // valid entries of newCells
    int newCells[81];           // fields chosen for arriving balls
    COLORS incoming[81];        // colours of the next balls; [0..2] are the preview
    int state;                  // GAME_STATE
    int marks[9][9];            // explosion wave of each field, or -1

    void Init();              // new game: five balls, one launch, fade-in
    void AddNew(int n);       // choose min(n, free) different free fields
    void CalcNColors(int n);  // draw incoming[0..n-1]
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

// Colour tables, entry c - 1 for colour c.
extern const int color[8][3];   // ball tint, 0-255
extern const int lcolor[8][3];  // light and spark colour, 0-255
extern const int colArr[7];     // the colours a joker is tried as
extern const int avLight[8];    // the OpenGL light of effect slot k (GL_LIGHT1 + k); last entry 0

// The colour a value of rand() stands for: 1-7 with 30/211 each, the joker with 1/211.
COLORS ColorFromRandom(int value);
// One random colour, drawn from rand().
COLORS RandomColor();
