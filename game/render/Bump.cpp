// Bump.cpp -- the per-pixel lit table surface: normal map DOT light direction, times the light colour.
#include "render/Bump.h"

#include "render/BumpProgram.h"
#include "render/GLExt.h"
#include "render/View.h"
#include "render/VectorMath.h"
#include "core/Files.h"
#include "core/Globals.h"

// Draws the table's surface for one light at a time, shaded per pixel by fixed-function texture
// combiners. SetupBumpArrays has to run first, with the GL context current; the geometry it writes
// then serves every pass. For a pass, DrawBumpField works out the direction to the light at each
// corner and sends it as the vertex colour, which the stages set by SetBumpStages combine with the
// normal map and the light's colour. The effect light's position and the colour are globals that
// must be set before the draw.
float bumpVertices[972];
float bumpTCoord0[648];
unsigned int bumpIndices[486];
int nBumpVert = 0, nBumpTex = 0, nBumpInd = 0;

const float g_Light0BumpPosition[3] = {-1.5f, -1.5f, 4.5f};
float g_LightBumpPosition[3];
float bumplightColor[4] = {1.0f, 0.85f, 0.75f, 1.0f};
unsigned int bumpStageTexture = 0;
bool bumpOnePass = false;

void SetupBumpArrays()
{
    // Built for one 9 x 9 grid; a second call rebuilds the same arrays instead of running past them.
    nBumpVert = nBumpTex = nBumpInd = 0;
    for (int row = 0; row < 9; row++) {
        for (int col = 0; col < 9; col++) {
            // Neighbouring fields share no corners, since each spans the whole normal map from 0
            // to 1: 81 fields x 4 corners x 3 floats fill the 972.
            const unsigned int n = 9 * row + col;
            const float corners[4][3] = {
                {(float)row + 1, (float)col + 1, 0},
                {(float)row, (float)col + 1, 0},
                {(float)row + 1, (float)col, 0},
                {(float)row, (float)col, 0},
            };
            for (int c = 0; c < 4; c++)
                for (int i = 0; i < 3; i++) bumpVertices[nBumpVert + 3 * c + i] = corners[c][i];
            // Both triangles run counter-clockwise seen from +z. Field 10 uses corners 40 to 43.
            const unsigned int idx[6] = {4 * n, 4 * n + 1, 4 * n + 2, 4 * n + 2, 4 * n + 1, 4 * n + 3};
            for (int i = 0; i < 6; i++) bumpIndices[nBumpInd + i] = idx[i];
            const float tc[8] = {1, 1, 0, 1, 1, 0, 0, 0};
            for (int i = 0; i < 8; i++) bumpTCoord0[nBumpTex + i] = tc[i];
            nBumpVert += 12;
            nBumpInd += 6;
            nBumpTex += 8;
        }
    }

    // A new context has none of the old one's textures or programs: the stage's texel is made
    // anew, the lights' program when it is first wanted.
    ResetBumpProgram();
    const unsigned char white[4] = {255, 255, 255, 255};
    glGenTextures(1, &bumpStageTexture);
    glBindTexture(GL_TEXTURE_2D, bumpStageTexture);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 1, 1, 0, GL_RGBA, GL_UNSIGNED_BYTE, white);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);

    // Starts at 0, so a context that does not know this query leaves bumpOnePass false.
    GLint units = 0;
    glGetIntegerv(GL_MAX_TEXTURE_UNITS_ARB, &units);
    bumpOnePass = units >= 4;
}

void SetBumpStages(const float colour[4])
{
    // DOT3 takes 0.5 off every component of both sources and multiplies the sum of the products by
    // 4, so normal and direction both have to arrive packed into 0..1.
    qglActiveTextureARB(GL_TEXTURE0_ARB);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_TABLE_BY_SETTINGS]);
    glEnable(GL_TEXTURE_2D);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (float)GL_COMBINE_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, (float)GL_DOT3_RGB_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, (float)GL_TEXTURE);
    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, (float)GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, (float)GL_PRIMARY_COLOR_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, (float)GL_SRC_COLOR);

    qglActiveTextureARB(GL_TEXTURE1_ARB);
    // The stage works only while texturing is enabled on its unit, though its sources are just the
    // previous result and the constant colour.
    glEnable(GL_TEXTURE_2D);
    glTexEnvfv(GL_TEXTURE_ENV, GL_TEXTURE_ENV_COLOR, colour);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (float)GL_COMBINE_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_COMBINE_RGB_ARB, (float)GL_MODULATE);
    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE0_RGB_ARB, (float)GL_PREVIOUS_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND0_RGB_ARB, (float)GL_SRC_COLOR);
    glTexEnvf(GL_TEXTURE_ENV, GL_SOURCE1_RGB_ARB, (float)GL_CONSTANT_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_OPERAND1_RGB_ARB, (float)GL_SRC_COLOR);
}

void DrawBumpField(bool mainLight)
{
    float L[3];
    if (mainLight) {
        // The main light is fixed in the world while the corners are in table space, so its
        // position is turned back by the table's rotation for every draw.
        VectorMatrixMult(g_Light0BumpPosition, inverseTableRotationMatrix, L);
    } else {
        L[0] = g_LightBumpPosition[0];
        L[1] = g_LightBumpPosition[1];
        L[2] = g_LightBumpPosition[2];
    }

    SetBumpStages(bumplightColor);

    // The light direction of every field corner, packed into a colour.
    float lightDirs[972];
    for (int v = 0; v < nBumpVert; v += 3) {
        float D[3] = {L[0] - bumpVertices[v], L[1] - bumpVertices[v + 1], L[2] - bumpVertices[v + 2]};
        Normalize(D);
        // Colours are clamped to 0..1, so -1..1 is squeezed into that range: a light straight
        // above a corner, (0, 0, 1), becomes (0.5, 0.5, 1).
        lightDirs[v] = D[0] * 0.5f + 0.5f;
        lightDirs[v + 1] = D[1] * 0.5f + 0.5f;
        lightDirs[v + 2] = D[2] * 0.5f + 0.5f;
    }

    glVertexPointer(3, GL_FLOAT, 0, bumpVertices);
    glEnableClientState(GL_VERTEX_ARRAY);
    glColorPointer(3, GL_FLOAT, 0, lightDirs);
    glEnableClientState(GL_COLOR_ARRAY);
    // Goes to the client's active unit, which qglActiveTextureARB does not change; the normal map
    // on unit 0 needs these coordinates.
    glTexCoordPointer(2, GL_FLOAT, 0, bumpTCoord0);
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    glDrawElements(GL_TRIANGLES, nBumpInd, GL_UNSIGNED_INT, bumpIndices);

    // lightDirs dies with this call, so the colour array must not stay enabled: a later draw would
    // read through a dangling pointer.
    glDisableClientState(GL_VERTEX_ARRAY);
    glDisableClientState(GL_COLOR_ARRAY);
    glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    qglActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (float)GL_MODULATE);
    // Unit 1 comes last because the glDisable below acts on the active unit; in the other order it
    // would switch off unit 0.
    qglActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (float)GL_MODULATE);
    glDisable(GL_TEXTURE_2D);
}
