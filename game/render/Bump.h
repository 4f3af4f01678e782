// Bump.h -- the per-pixel lit table surface: a normal map dotted with per-corner light
// directions through the DOT3 texture combiner.
#pragma once

// Static geometry of the 81 fields, four corners each, built once by SetupBumpArrays.
extern float bumpVertices[972];
extern float bumpTCoord0[648];
extern unsigned int bumpIndices[486];
extern int nBumpVert, nBumpTex, nBumpInd;  // floats / entries written; 0 until set up

extern const float g_Light0BumpPosition[3];  // main light, world space: (-1.5, -1.5, 4.5)
extern float g_LightBumpPosition[3];         // table-space light of an effect pass, set by DrawTable
extern float bumplightColor[4];              // colour of the current pass, set by DrawTable

// The texture the bump passes keep on unit 1: one white texel, nearest filtering. Its texels do
// not reach the colour; it only completes the unit, whose combiner stage multiplies the light
// colour in, at no sampling cost (the shadow texture there cost a quarter of every pass).
// Made by SetupBumpArrays in the current context; 0 before.
extern unsigned int bumpStageTexture;

// Whether the context has the four texture units that let DrawTable light and texture the table
// in one pass while only the main light shines (the light's two stages, the table's picture, the
// shadow) instead of the lit surface and a second pass multiplied over it: the same picture
// within one colour level (but for a line of pixels on the table's outline, where the two
// passes' fields did not quite meet), at one fill of the table instead of two. Under the
// effects' lights the one pass is the lighting program's (BumpProgram), where the renderer has
// one. Set by SetupBumpArrays; the tests switch it off to draw the passes.
extern bool bumpOnePass;

// Builds the field corners, the triangle list and the normal-map coordinates, and the texture
// of unit 1's stage (in the current context), and sees whether one pass can draw the table.
void SetupBumpArrays();

// The two stages of a bump pass: unit 0 dots the normal map with the primary colour (the light
// direction), unit 1 multiplies in the light's colour. Leaves unit 1 active; its texture is the
// caller's.
void SetBumpStages(const float colour[4]);

// Draws the lit surface for one light: the main light (brought into table space by
// inverseTableRotationMatrix) or g_LightBumpPosition. Needs a complete texture on unit 1.
// Leaves unit 1 active with 2D texturing off, both units in GL_MODULATE, arrays disabled.
void DrawBumpField(bool mainLight);
