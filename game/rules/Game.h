// Game.h -- what a game is: the board, the preview, the points, the turns and the launch, as one
// plain value, with what a field can hold and the colours' fixed tables. The turn's animation
// (rules/Table.h) plays on it; taking a move back and picking a game up again copy it whole.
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

// Every field means what it says whenever the turn waits for the player: the board, the colours
// "INCOMING" shows (incoming[0..2]; [3..4] serve only the five balls a new game starts with), the
// points and turns so far, the launches left and whether one is armed. While a ball rolls, bursts
// or arrives, the value is half-way through the turn.
struct Game {
    COLORS board[9][9];  // board[row][col]; flat index row * 9 + col
    COLORS incoming[5];  // colours of the next balls; [0..2] are the preview
    int score;           // points of this game
    int turns;           // balls moved or launched onto their field in this game
    int launches;        // launches left in this game
    bool rrr;            // true: move mode; false: a launch is armed, the next ball clicked is aimed
};

bool operator==(const Game& a, const Game& b);
inline bool operator!=(const Game& a, const Game& b) { return !(a == b); }

// The game being played. Zero, in move mode, until the scene set-up starts the first one; every
// new game (Table::Init) sets it up again, but for `rrr`, which goes on from the last game.
extern Game game;

// Colour tables, entry c - 1 for colour c.
extern const int color[8][3];   // ball tint, 0-255
extern const int lcolor[8][3];  // light and spark colour, 0-255
extern const int colArr[7];     // the colours a joker is tried as
extern const int avLight[8];    // the OpenGL light of effect slot k (GL_LIGHT1 + k); last entry 0

// The colour a value of rand() stands for: 1-7 with 30/211 each, the joker with 1/211.
COLORS ColorFromRandom(int value);
// One random colour, drawn from rand().
COLORS RandomColor();
