// BumpProgram.h -- the bump-mapped table lit by the main light and the running effects' lights
// together, textured and shadowed, in one pass: a fragment program (GL_ARB_fragment_program).
#pragma once

// The most lights besides the main one that the program adds: as many as effects run at once.
const int kBumpProgramLights = 8;

// Forgets the program of an earlier context; SetupBumpArrays calls it for every new context.
void ResetBumpProgram();

// Whether the table can be drawn in one pass under the effects' lights: the renderer offers
// fragment programs and took ours. The program is made on the first call in a context (the
// first frame with an effect's light), not at the start, which draws none.
bool BumpProgramReady();

// Turns the program on for the fields that follow: the main light's colour and those of the
// lights (n of them, at most kBumpProgramLights; the rest give no light). Each field corner then
// carries, beside the main light's direction in the primary colour, the normal map's coordinates
// and whether the field is shadowed on unit 0, the picture's and the shadow's on unit 2, and the
// lights' directions on the other units (SendBumpProgramCorner).
void BeginBumpProgram(const float mainColour[3], const float (*colours)[3], int n);
void EndBumpProgram();

// One field corner's inputs for the program, before its glVertex: the normal map's coordinates
// (nx, ny), whether the field shows its shadow, the picture's and the shadow's coordinates, and
// the table-space directions to the lights (kBumpProgramLights of them, unit length; zero for
// none).
void SendBumpProgramCorner(float nx, float ny, bool shadow, const float picture[2], const float shadowAt[2],
                           const float (*directions)[3]);
