// render_support.h -- a game-like scene on real Mesa for the drawing tests and pictures:
// the camera, light and material of the scene set-up, small textures of the tests' own
// (or the generated ones from the game folder), one frame in the game's drawing order,
// and reading the frame back into a PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "gl/GLContext.h"
#include "rules/Table.h"

// An RGB frame read back from the colour buffer, row 0 at the top.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[3 * (y * width + x)]; }
    int lum(int x, int y) const { const uint8_t* p = at(x, y); return p[0] + p[1] + p[2]; }
};

// Reads the current colour buffer (back buffer before the swap).
Frame ReadFrame(int width, int height);
// Writes the frame as an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const Frame& frame, const std::string& path);
// <build>/shots/<name>.png; the folder is made on first use.
std::string ShotPath(const std::string& name);

// Texture sources for the scene.
enum class TextureSet { Synthetic, GameFolder };

// The state the scene set-up leaves: projection, camera matrix, light 0 and material,
// multitexture entry points, textures in their slots, bump arrays, ball list, the
// screen bitmaps. bump asks for bump mapping; hasDot3 tells whether it is in use.
bool SetupScene(int width, int height, bool bump, TextureSet textures = TextureSet::Synthetic);
// Deletes the textures and the display list made by SetupScene (before the context goes).
void TearDownScene();

// Game state for a chosen situation: an empty board in GS_WAIT with the preview colours
// set, all effects off, the view unturned.
void ResetSituation();

// One frame in the game's order: clear, camera and table turn, the balls, the table, the
// effects of the state (burn, fireball and trail, explosion waves advanced by delta),
// the preview, the overlay. Advances nothing of the game but the effects.
void DrawSceneFrame(bool overlay = true);

// The overlay of a frame: texts, counters, buttons, the fade square in the fade states.
void DrawOverlayLayer();

// The eye point of the last frame, table coordinates.
extern float testEye[3];

// A texture of the tests' own: w x h RGB texels, row 0 the bottom row, mipmapped.
unsigned int MakeTexture(int w, int h, const std::vector<uint8_t>& rgb, bool clamp = false);
