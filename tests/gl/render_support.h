// render_support.h -- the game's own scene on real Mesa for the drawing tests and pictures:
// the program's start-up, small textures of the tests' own (or the generated ones), the
// game's frame, and reading the frame back into a PNG.
#pragma once
#include <cstdint>
#include <string>
#include <vector>

#include "rules/Table.h"
#include "play/Scene.h"

// An RGB frame read back from the colour buffer, row 0 at the top.
struct Frame {
    int width = 0, height = 0;
    std::vector<uint8_t> rgb;
    const uint8_t* at(int x, int y) const { return &rgb[3 * (y * width + x)]; }
    int lum(int x, int y) const
    {
        const uint8_t* p = at(x, y);
        return p[0] + p[1] + p[2];
    }
};

// Reads the current colour buffer (back buffer before the swap).
Frame ReadFrame(int width, int height);
// Writes the frame as an 8-bit RGB PNG; false when the file cannot be written.
bool WritePng(const Frame& frame, const std::string& path);
// <build>/shots/<name>.png; the folder is made on first use.
std::string ShotPath(const std::string& name);

// Texture sources for the scene.
enum class TextureSet {
    Synthetic,
    GameFolder
};

// The game's own start-up (StartGame: CreateMyWindow and Init in the game's folder) into a
// window of width x height on the offscreen driver, with frames left in the back buffer to be
// read. bump asks for bump mapping; false when it is not to be had. Synthetic replaces the
// generated pictures in every slot by the tests' own, whose pixels the tests know.
bool SetupScene(int width, int height, bool bump, TextureSet textures = TextureSet::Synthetic);
// The game's own end (EndGame): the main loop's shutdown releases the context and the window.
void TearDownScene();

// The generated pictures where the game folder has them (the font among them), the tests' own
// otherwise: for pictures of texts.
TextureSet GeneratedPicturesWhereMade();

// Balls on two fields of every three, in the seven colours in turn: a board full enough that a
// page's darkening over it shows.
void FillTwoFieldsOfThree();

// Game state for a chosen situation: an empty board in GS_WAIT with the preview colours
// set, all effects off, the view unturned, the score 0, sound and music switched on, the balls
// in their colours' pictures (the symbol mode off).
void ResetSituation();

// One frame of the game (RenderScene), read back; it advances the game by one step of delta.
Frame DrawFrame(int width, int height);
// The window pixel (row 0 at the top) a point of the table lands on in the unturned view, at
// the current projection and viewport.
void TablePointPixel(float x, float y, float z, int* px, int* py);

// A launch in flight from field (fromRow, fromCol) to (toRow, toCol) with its fire trail, as
// the input handler starts one: the ball stays on its field in the board, the table state is
// GS_LAUNCHING, the flight parameter 0.
void StartFlight(int fromRow, int fromCol, int toRow, int toCol);

// The table as the frame draws it: under the lights of the effects that run.
void DrawTableUnderTheEffects();

// A texture of the tests' own: w x h RGB texels, row 0 the bottom row, mipmapped.
unsigned int MakeTexture(int w, int h, const std::vector<uint8_t>& rgb, bool clamp = false);
