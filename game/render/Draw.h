// Draw.h -- drawing the board: the table with the balls' shadows, a ball, the preview.
#pragma once
#include "rules/Table.h"

struct GLUquadric;

// The sphere quadric every ball is drawn with; made when the program starts, deleted at its end.
extern GLUquadric* pObj;

// Every ball shows its kind's symbol picture instead of its colour's picture: the player's
// choice, read from the options file at start and switched by the key C. The preview, the
// aimed ball and the flying ball are drawn by DrawBall too, so they follow it.
extern bool symbolMode;

extern float ofs;           // shadow inset that follows ballZ, computed by DrawTable
extern const float ofsetK;  // 4/15
extern const float ofsetN;  // -2/15

// The balls' light on light 0: ambient and diffuse close to neutral (set by Init and again
// after the table's own light).
extern const float kBallAmbient[4];
extern const float kBallDiffuse[4];
void SetBallLight();

// A new display list with the ball sphere (radius 0.5, 14 x 12) of pObj.
unsigned int CreateList();

// A ball of the given colour and radius centred at (x, y, z); (row, col) is its field
// (its selection name and whether it is the burning aimed ball).
void DrawBall(float x, float y, float z, COLORS colour, int row, int col, float size);

// The colour (RGBA) of the flames the aimed ball burns in, lighting it on top of its own light;
// given before the balls are drawn.
void SetAimedBallFlame(const float* rgba);

// A running effect's light on the bump-mapped table: where it shines from (table coordinates),
// its colour (RGB) and its glow, which dims it.
struct TableLight {
    float position[3];
    float colour[3];
    float glow;
};

// One field quad with the table texture on unit 0 and the shadow on unit 1; a, b, c, d
// are the shadow insets. Leaves texture unit 1 active.
void DrawField(int row, int col, float a, float b, float c, float d, bool shadow);

// The bump pass's light (g_LightBumpPosition, bumplightColor) set to l: its place, and its colour
// dimmed by its height and its glow.
void AimBumpLight(const TableLight& l);

// The 9 x 9 table: surface (bump-mapped or per-vertex lit; on the bump-mapped one each of the
// nLights lights adds its own pass), fields and shadows, and the keyboard's cursor field
// highlighted while it shows (not in the picking pass).
void DrawTable(const TableLight* lights = nullptr, int nLights = 0);

// A red flash over a field (0-80), as strong as `strength` (1 at its brightest, fading to 0):
// the move aimed at it could not be made. Drawn just above the table, after it, in the table's
// transform; not in the picking pass.
void DrawFieldFlash(int field, float strength);

// The three preview balls beside the board, rocking by phase and amplitude; on a client area
// too narrow for their place the row moves left until the third ball is inside.
void DrawNext(const COLORS* next, float phase, float amplitude);
