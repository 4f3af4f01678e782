// Explosion.h -- the particle effects: line explosions, the burning aimed ball and the fireball's trail.
#pragma once
#include "rules/Table.h"

// Which of the three looks an effect runs.
enum EXPLOSION_MODE : int {
    EM_EXPLODE = 0,  // a ball of a removed line bursts into a sphere of sparks
    EM_BURN = 1,     // the aimed ball stands in flames
    EM_TRAIL = 2     // the launched ball drags fire along its arc
};

// One sprite of an effect. Directions are random scatters: elevation and azimuth
// are fed to sin/cos as they are, although their ranges are those of degrees.
struct Particle {
    float dist;                     // distance from the origin; its use differs per mode
    float elevation;                // EM_EXPLODE only, in [-90, 90]
    float azimuth;                  // in [0, 360]
    float spin;                     // rotation about the sprite's own normal, degrees; always 0
    float alpha;                    // opacity, copied into the sprite's four vertex colours
    unsigned int red, green, blue;  // 0-255, fixed at Init
    float speed;                    // EM_BURN and EM_TRAIL only, in [0.5, 1]
};

// 200 camera-facing additive sprites and one OpenGL light. Everything the effect
// draws lives in the fixed arrays below: indices, texture coordinates and colours
// are built by Init, a frame rewrites only the 800 corners and 200 alphas.
// Sprite k owns corners 4k..4k+3, indices 6k..6k+5 and colours 16k..16k+15.
class Explosion {
public:
    EXPLOSION_MODE mode;
    Particle particles[200];
    unsigned int light;   // GL_LIGHT1 + slot
    float glow;           // brightness of the effect's light on the bump-mapped table
    float lightColor[4];  // RGBA given to Init
    float lightPos[4];    // (row + 0.5, col + 0.5, 0.5, 1), table coordinates
    float expandRate;     // 0.013
    COLORS ballColor;
    bool active;           // set by Init, cleared by the effect's user
    float vertices[2400];  // this frame's corners in eye coordinates
    int nVertices;
    unsigned int indices[1200];
    int nIndices;
    float texCoords[1600];
    int nTexCoords;
    float colors[3200];  // RGBA per corner
    int nColors;

    // Starts an effect at field (row, col); re-seeds rand() with 101.
    void Init(EXPLOSION_MODE mode, int row, int col, unsigned int light, const float* colour, COLORS ballColor);
    // One frame of the burst; true once particle 1 has flown out to 0.8.
    bool Do(float delta, const float* camera);
    // One frame of the flames around the aimed ball; never finishes by itself.
    void Burn(float delta, const float* camera);
    // One frame of the trail at flight parameter angle; true once it has died out after landing.
    bool Trail(float delta, const float* camera, float angle, bool ending);
    // Sprite index's corners for this frame at offset (x, y, z) from the current origin.
    void Draw(int index, float x, float y, float z, const float* camera);
    // All 200 sprites in one call; leaves the modelview matrix as the identity.
    void DrawVertexArray();
};

// The eight effect slots; slot k uses light avLight[k]. The burn and the trail use slot 0.
// All inactive at start-up and at every new game.
extern Explosion fire[8];

// Half the side of a sprite; set by the mode functions (0.25 for Do and Burn, 0.35 for Trail).
extern float size;

// Spark colour by ball colour, entry c - 1 for COLORS value c.
extern const int sparkColor[8][3];

// Corners of a sprite in its local x-z plane, scaled by `size` when used; normal (0, -1, 0).
extern const float spriteCorners[4][3];

struct TableLight;

// The lights of the running effects on the table, slot by slot up to the first slot at rest
// (at most eight): the fireball's from its place in flight, the others from a little above
// their field. Returns how many it wrote.
int EffectTableLights(TableLight* lights);

// The local frame of the launched ball at flight parameter angle (0 at the start, pi at
// the landing), from the launch record r and v0. Writes it to matrix (16 floats) and
// multiplies the current modelview matrix by it.
void MoveTo(float angle, float* matrix);
