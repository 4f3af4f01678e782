// Draw.cpp -- the board's objects: the table with the balls' shadows, a ball, the preview balls.
#include "render/Draw.h"

#include "core/Files.h"
#include "core/Globals.h"
#include "render/Bump.h"
#include "render/BumpProgram.h"
#include "render/FramePart.h"
#include "render/GLExt.h"
#include "render/OverlayLayout.h"
#include "render/VectorMath.h"
#include "render/View.h"
#include "rules/TurnState.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <cmath>

GLUquadric* pObj = gluNewQuadric();
float ofs = 0;
const float ofsetK = 0.26666668f;
const float ofsetN = -0.13333334f;

// The light of the balls (light 0 while they are drawn): close to neutral, so that each ball
// shows the tint of the colour table as its name says. The table's own light (without bump
// mapping) is warmer; DrawTable sets it for the fields and this one again for the balls.
const float kBallAmbient[4] = {0.54f, 0.55f, 0.57f, 1};
const float kBallDiffuse[4] = {1.08f, 1.14f, 1.24f, 1};

void SetBallLight()
{
    glLightfv(GL_LIGHT0, GL_AMBIENT, kBallAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kBallDiffuse);
}

unsigned int CreateList()
{
    GLuint id = glGenLists(1);
    glNewList(id, GL_COMPILE);
    gluSphere(pObj, 0.5, 14, 12);
    glEndList();
    return id;
}

bool symbolMode = false;

static float aimedBallFlame[4];

void SetAimedBallFlame(const float* rgba)
{
    for (int i = 0; i < 4; i++) aimedBallFlame[i] = rgba[i];
}

static int BallSlot(COLORS colour)
{
    if (symbolMode) return TEX_SYMBOL_ORANGE + (colour - ORANGE);
    switch (colour) {
    case BLUE: return TEX_BLUE_BALL;
    case WHITE: return TEX_WHITE_BALL;
    case GREEN: return TEX_GREEN_BALL;
    case PURPLE: return TEX_PURPLE_BALL;
    case JOKER: return TEX_JOKER_BALL;
    default: return TEX_BALL;
    }
}

void DrawBall(float x, float y, float z, COLORS colour, int row, int col, float radius)
{
    // Only the eight ball colours have a tint; anything else is not a ball.
    if (colour < ORANGE || colour > JOKER) return;
    const bool burning = t.state == GS_AIMING && row == t.curRow && col == t.curCol;
    if (burning) {
        // The flames light the ball on top of its own light.
        glDisable(GL_LIGHT1);
        const float* lc = aimedBallFlame;
        const float ambient[4] = {kBallAmbient[0] + 0.6f * lc[0], kBallAmbient[1] + 0.6f * lc[1],
                                  kBallAmbient[2] + 0.6f * lc[2], 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    }
    glBindTexture(GL_TEXTURE_2D, g_Texture[BallSlot(colour)]);
    if (t.selectMode) glLoadName(100 + 9 * row + col);
    glTranslatef(x, y, z);
    const int* tint = color[colour - 1];
    glColor3ub((GLubyte)tint[0], (GLubyte)tint[1], (GLubyte)tint[2]);
    if (radius == 0.5f) {
        glCallList(dlID);
    } else if (t.selectMode) {
        // Mesa keeps memory for every glBegin/glEnd drawn in selection mode; the compiled
        // sphere, scaled, covers exactly the pixels of the sphere of this radius.
        glPushMatrix();
        glScalef(radius / 0.5f, radius / 0.5f, radius / 0.5f);
        glCallList(dlID);
        glPopMatrix();
    } else {
        gluSphere(pObj, radius, 14, 12);
    }
    glTranslatef(-x, -y, -z);
    if (burning) {
        glEnable(GL_LIGHT1);
        glLightfv(GL_LIGHT0, GL_AMBIENT, kBallAmbient);
    }
}

// The bump-mapped table's main light, and how far the fields are lifted over the lit surface.
static const float kMainBumpLight[4] = {1.0f, 0.85f, 0.75f, 1.0f};
static const float kFieldLift = 0.015f;

// The table in one pass (bumpOnePass, only the main light shining): units 0 and 1 light the
// field as the bump pass does, unit 2 carries the table's picture and unit 3 the shadow, in
// place of units 0 and 1 of the pass multiplied over the lit surface. The fields are drawn
// lifted, as that pass draws them, while the lit surface lies on the table: a pixel shows the
// light of the table point behind the lifted one on its line of sight. onePassCorner holds, for
// every corner of the grid, that point (x, y) and its light direction packed into a colour.
static bool onePass = false;
static float onePassCorner[10][10][5];
// Under the effects' lights the one pass is the bump program's: onePassLit, with every corner's
// directions to the lights (as the point behind it sees them; zero for no light).
static bool onePassLit = false;
static float onePassLight[10][10][kBumpProgramLights][3];

void DrawField(int row, int col, float a, float b, float c, float d, bool shadow)
{
    if (t.selectMode) {
        // Only the quad's place counts in selection mode. A vertex array, because Mesa keeps
        // memory for every glBegin/glEnd drawn in selection mode.
        glLoadName(9 * row + col);
        const GLint quad[12] = {row + 1, col + 1, 0, row, col + 1, 0, row + 1, col, 0, row, col, 0};
        qglActiveTextureARB(GL_TEXTURE1_ARB);
        glEnableClientState(GL_VERTEX_ARRAY);
        glVertexPointer(3, GL_INT, 0, quad);
        glDrawArrays(GL_TRIANGLE_STRIP, 0, 4);
        glDisableClientState(GL_VERTEX_ARRAY);
        return;
    }
    const GLenum tableUnit = onePass ? GL_TEXTURE2_ARB : GL_TEXTURE0_ARB;
    const GLenum shadowUnit = onePass ? GL_TEXTURE3_ARB : GL_TEXTURE1_ARB;
    const bool showShadow = shadow && !(t.ballZ == 0.5f && t.state == GS_MOVING && row == t.nextRow && col == t.nextCol);
    qglActiveTextureARB(shadowUnit);
    if (onePassLit) {
        // The program reads whether the field is shadowed from its corners.
    } else if (showShadow) {
        glEnable(GL_TEXTURE_2D);
    } else {
        glDisable(GL_TEXTURE_2D);
    }

    // The corners in the order the bump arrays keep them, with the normal map's corner.
    const float third = 1.0f / 3.0f;
    const int corners[4][2] = {{row + 1, col + 1}, {row, col + 1}, {row + 1, col}, {row, col}};
    const float shadowCoords[4][2] = {{1 - b, 1 - c}, {a, 1 - c}, {1 - b, d}, {a, d}};
    glBegin(GL_TRIANGLE_STRIP);
    for (int k = 0; k < 4; k++) {
        if (onePassLit) {
            const int x = corners[k][0], y = corners[k][1];
            const float* q = onePassCorner[x][y];
            const float picture[2] = {x * third, y * third};
            glColor3fv(q + 2);
            SendBumpProgramCorner(q[0] - row, q[1] - col, showShadow, picture, shadowCoords[k], onePassLight[x][y]);
            glVertex3i(x, y, 0);
            continue;
        }
        if (onePass) {
            // The normal map repeats field by field: a point behind the neighbouring field
            // takes that field's normals, as on the lit surface.
            const float* q = onePassCorner[corners[k][0]][corners[k][1]];
            glColor3fv(q + 2);
            qglMultiTexCoord2fARB(GL_TEXTURE0_ARB, q[0] - row, q[1] - col);
        }
        qglMultiTexCoord2fARB(tableUnit, corners[k][0] * third, corners[k][1] * third);
        qglMultiTexCoord2fARB(shadowUnit, shadowCoords[k][0], shadowCoords[k][1]);
        glVertex3i(corners[k][0], corners[k][1], 0);
    }
    glEnd();
}

void AimBumpLight(const TableLight& l)
{
    for (int i = 0; i < 3; i++) g_LightBumpPosition[i] = l.position[i];
    const float fade = (1.0875f - 0.175f * g_LightBumpPosition[2]) * l.glow;
    for (int i = 0; i < 3; i++) bumplightColor[i] = l.colour[i] * fade;
    bumplightColor[3] = 1.0f;
}

// The bump-mapped surface: the main light, then one additive pass per running effect's light.
static void DrawBumpSurface(const TableLight* lights, int nLights)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDepthMask(GL_TRUE);
    glDepthFunc(GL_LEQUAL);
    // The light colour is applied on unit 1, whose stage only runs with a complete texture there.
    qglActiveTextureARB(GL_TEXTURE1_ARB);
    glBindTexture(GL_TEXTURE_2D, bumpStageTexture);
    for (int i = 0; i < 4; i++) bumplightColor[i] = kMainBumpLight[i];
    glDisable(GL_BLEND);
    DrawBumpField(true);

    for (int k = 0; k < nLights; k++) {
        AimBumpLight(lights[k]);
        glBlendFunc(GL_ONE, GL_ONE);
        glEnable(GL_BLEND);
        DrawBumpField(false);
    }
    glEnable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    glColor4ub(255, 255, 255, 255);
    glTranslatef(0, 0, kFieldLift);
    glDepthFunc(GL_LESS);
}

// The shadow pair of a ball moving from (curRow, curCol) towards (nextRow, nextCol).
static void DrawSlidingPair()
{
    const float s = shift;
    const int Lr = t.curRow, Lc = t.curCol, Er = t.nextRow, Ec = t.nextCol;
    if (Er > Lr) {
        DrawField(Er, Ec, 1 - s, s - 1, ofs, ofs, true);
        DrawField(Lr, Lc, -s, s, ofs, ofs, true);
    } else if (Er < Lr) {
        DrawField(Er, Ec, s - 1, 1 - s, ofs, ofs, true);
        DrawField(Lr, Lc, s, -s, ofs, ofs, true);
    } else if (Ec > Lc) {
        DrawField(Er, Ec, ofs, ofs, s - 1, 1 - s, true);
        DrawField(Lr, Lc, ofs, ofs, s, -s, true);
    } else {
        DrawField(Er, Ec, ofs, ofs, 1 - s, s - 1, true);
        DrawField(Lr, Lc, ofs, ofs, -s, s, true);
    }
}

// Light added over a field just above the table, untextured and unlit, in the colours that
// follow; glPopAttrib ends it.
static void BeginLightOverField()
{
    glPushAttrib(GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_CURRENT_BIT);
    glDisable(GL_TEXTURE_2D);
    glDisable(GL_LIGHTING);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_LEQUAL);
}

// The keyboard's cursor: its field lit a little and framed brightly, just above the table and
// under the balls, so that a ball standing there keeps its own look. The picking pass leaves it
// out: it must neither hide a field nor carry a field's name.
static void DrawCursorField()
{
    if (!cursorShown || t.selectMode || cursorField < 0 || cursorField > 80) return;
    const float x0 = (float)(cursorField / 9), y0 = (float)(cursorField % 9);
    const float z = 0.01f, edge = 0.02f, width = 0.12f;
    BeginLightOverField();
    // Quads counter-clockwise seen from above, as the fields face.
    auto quad = [&](float a0, float b0, float a1, float b1) {
        glVertex3f(x0 + a0, y0 + b0, z);
        glVertex3f(x0 + a1, y0 + b0, z);
        glVertex3f(x0 + a1, y0 + b1, z);
        glVertex3f(x0 + a0, y0 + b1, z);
    };
    const float in0 = edge + width, in1 = 1 - edge - width;
    glBegin(GL_QUADS);
    glColor4f(1.0f, 0.95f, 0.7f, 0.3f);
    quad(in0, in0, in1, in1);
    glColor4f(1.0f, 0.95f, 0.6f, 1.0f);
    quad(edge, edge, 1 - edge, in0);
    quad(edge, in1, 1 - edge, 1 - edge);
    quad(edge, in0, in0, in1);
    quad(in1, in0, 1 - edge, in1);
    glEnd();
    glPopAttrib();
}

// The lit surface and the table's picture in one pass: the main light's stages on units 0 and
// 1, the picture on 2, the shadow on 3 (enabled per field); under the lights given, the lighting
// program in the stages' place, with the same textures. Leaves what the bump surface leaves for
// the fields: the surface lifted a little, depth test GL_LESS, the multiply blend chosen.
static void SetUpOnePass(const TableLight* lights, int nLights)
{
    float L[3];
    VectorMatrixMult(g_Light0BumpPosition, inverseTableRotationMatrix, L);
    // The line of sight through a corner P lifted by `lift` meets the table at Q: under the
    // game's perspective Q = P + (P - E) lift / (E.z - lift) with E the eye in table space (the
    // modelview is rigid); under a parallel projection Q = P - V lift / V.z with V the direction
    // of view.
    float view[16], eyeFrame[16], projection[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, view);
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    MatrixInverse(view, eyeFrame);
    const float lift = kFieldLift;
    const bool perspective = projection[11] != 0;
    const float k = perspective ? lift / (eyeFrame[14] - lift) : 0;
    const float shiftX = perspective || eyeFrame[10] == 0 ? 0 : -eyeFrame[8] * lift / eyeFrame[10];
    const float shiftY = perspective || eyeFrame[10] == 0 ? 0 : -eyeFrame[9] * lift / eyeFrame[10];
    for (int x = 0; x <= 9; x++) {
        for (int y = 0; y <= 9; y++) {
            float* q = onePassCorner[x][y];
            q[0] = perspective ? x + (x - eyeFrame[12]) * k : x + shiftX;
            q[1] = perspective ? y + (y - eyeFrame[13]) * k : y + shiftY;
            float D[3] = {L[0] - q[0], L[1] - q[1], L[2]};
            Normalize(D);
            for (int i = 0; i < 3; i++) q[2 + i] = D[i] * 0.5f + 0.5f;
            for (int n = 0; n < kBumpProgramLights; n++) {
                float* E = onePassLight[x][y][n];
                E[0] = E[1] = E[2] = 0;
                if (n >= nLights) continue;
                const float* P = lights[n].position;
                E[0] = P[0] - q[0], E[1] = P[1] - q[1], E[2] = P[2];
                Normalize(E);
            }
        }
    }
    glDisable(GL_LIGHTING);
    glDisable(GL_COLOR_MATERIAL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
    glBlendFunc(GL_DST_COLOR, GL_ZERO);
    for (int i = 0; i < 4; i++) bumplightColor[i] = kMainBumpLight[i];
    SetBumpStages(bumplightColor);
    glBindTexture(GL_TEXTURE_2D, bumpStageTexture);
    qglActiveTextureARB(GL_TEXTURE2_ARB);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_TABLE]);
    glEnable(GL_TEXTURE_2D);
    qglActiveTextureARB(GL_TEXTURE3_ARB);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_SHADOW]);
    glTranslatef(0, 0, lift);
    glDepthFunc(GL_LESS);
    onePass = true;
    if (nLights > 0) {
        // The lights' colours as their passes set them: the stage's constant colour, which the
        // renderer keeps within 0..1.
        float colours[kBumpProgramLights][3];
        for (int n = 0; n < nLights; n++) {
            AimBumpLight(lights[n]);
            for (int i = 0; i < 3; i++)
                colours[n][i] = bumplightColor[i] < 0 ? 0 : bumplightColor[i] > 1 ? 1 : bumplightColor[i];
        }
        for (int i = 0; i < 4; i++) bumplightColor[i] = kMainBumpLight[i];
        BeginBumpProgram(kMainBumpLight, colours, nLights);
        onePassLit = true;
    }
}

// Back to the units as the two passes leave them: the picture on unit 0, the shadow on unit 1.
static void EndOnePass()
{
    if (onePassLit) EndBumpProgram();
    onePassLit = false;
    onePass = false;
    qglActiveTextureARB(GL_TEXTURE3_ARB);
    glDisable(GL_TEXTURE_2D);
    qglActiveTextureARB(GL_TEXTURE2_ARB);
    glDisable(GL_TEXTURE_2D);
    qglActiveTextureARB(GL_TEXTURE1_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (float)GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_SHADOW]);
    qglActiveTextureARB(GL_TEXTURE0_ARB);
    glTexEnvf(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, (float)GL_MODULATE);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_TABLE]);
    glColor4ub(255, 255, 255, 255);
}

void DrawTable(const TableLight* lights, int nLights)
{
    // One pass where only the main light shines, and under the effects' lights too where the
    // lighting program runs; else each effect light adds a pass of its own to the lit surface
    // before the picture is multiplied over it. The picking pass keeps the plain way.
    const bool single = hasDot3 && bumpOnePass && !t.selectMode && nLights <= kBumpProgramLights &&
                        (nLights == 0 || BumpProgramReady());
    if (single) {
        SetUpOnePass(lights, nLights);
    } else if (hasDot3) {
        DrawBumpSurface(lights, nLights);
    } else {
        const float ambient[4] = {0.35f, 0.35f, 0.35f, 1};
        const float diffuse[4] = {1.0f, 0.8f, 0.4f, 1};
        glLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
        glLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
        glNormal3f(0, 0, 1);
        glColor3ub(255, 235, 200);
    }

    if (!single) {
        qglActiveTextureARB(GL_TEXTURE0_ARB);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, g_Texture[hasDot3 ? TEX_TABLE : TEX_TABLE_BY_SETTINGS]);
        qglActiveTextureARB(GL_TEXTURE1_ARB);
        glEnable(GL_TEXTURE_2D);
        glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_SHADOW]);
    }

    for (int row = 0; row < 9; row++) {
        for (int col = 0; col < 9; col++) {
            bool shadow = game.board[row][col] != EMPTY || (t.state == GS_MOVING && row == t.nextRow && col == t.nextCol);
            if (t.state == GS_LAUNCHING && row == r.originRow && col == r.originCol) shadow = false;
            if (!shadow) {
                DrawField(row, col, 0, 0, 0, 0, false);
                continue;
            }
            ofs = -(t.ballZ * ofsetK + ofsetN);
            switch (t.state) {
            case GS_ARRIVING:
                if (NotCreatingOn(row, col)) {
                    DrawField(row, col, 0, 0, 0, 0, true);
                } else {
                    const float v = 2 * ballSize - 1;
                    DrawField(row, col, v, v, v, v, true);
                }
                break;
            case GS_SELECTED:
                if (9 * row + col == t.selected)
                    DrawField(t.curRow, t.curCol, ofs, ofs, ofs, ofs, true);
                else
                    DrawField(row, col, 0, 0, 0, 0, true);
                break;
            case GS_MOVING:
                if (9 * row + col == t.selected || (row == t.curRow && col == t.curCol) ||
                    (row == t.nextRow && col == t.nextCol))
                    DrawSlidingPair();
                else
                    DrawField(row, col, 0, 0, 0, 0, true);
                break;
            default: DrawField(row, col, 0, 0, 0, 0, true); break;
            }
        }
    }

    if (single) EndOnePass();
    qglActiveTextureARB(GL_TEXTURE1_ARB);
    glDisable(GL_TEXTURE_2D);
    qglActiveTextureARB(GL_TEXTURE0_ARB);
    glEnable(GL_TEXTURE_2D);
    if (hasDot3) {
        glEnable(GL_LIGHTING);
        glDisable(GL_BLEND);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        SetBallLight();
    }
    DrawCursorField();
}

void DrawFieldFlash(int field, float strength)
{
    if (t.selectMode || field < 0 || field > 80 || strength <= 0) return;
    const float x0 = (float)(field / 9), y0 = (float)(field % 9);
    const float z = 0.01f, edge = 0.04f;
    BeginLightOverField();
    glColor4f(1.0f, 0.1f, 0.06f, 0.7f * (strength < 1 ? strength : 1));
    // Counter-clockwise seen from above, as the fields face.
    glBegin(GL_QUADS);
    glVertex3f(x0 + edge, y0 + edge, z);
    glVertex3f(x0 + 1 - edge, y0 + edge, z);
    glVertex3f(x0 + 1 - edge, y0 + 1 - edge, z);
    glVertex3f(x0 + edge, y0 + 1 - edge, z);
    glEnd();
    glPopAttrib();
}

void DrawNext(const COLORS* next, float phase, float amplitude)
{
    float w[3];
    for (int k = 0; k < 3; k++) w[k] = std::sin(phase + k * 2.094395f) * amplitude;
    glPushMatrix();
    // The row stands where the layout puts it, whatever the window's shape: its right edge at
    // 0.995 of the overlay's frame, as the texts end, its top just below "INCOMING", in the
    // frame's own perspective, so that the balls look as they do at 4:3. The shift moves the row
    // in eye space from where the look alone puts it.
    float shiftX = 0, shiftY = 0;
    const int W = g_rRect.right - g_rRect.left, H = g_rRect.bottom - g_rRect.top;
    double projection[16];
    UseFrameProjection(W, H, projection);
    if (W > 0 && H > 0) {
        glLoadIdentity();
        gluLookAt(4.4, 4.5, 15, 4.5, 4.5, 0, 0, 1, 0);
        glTranslatef(3 * 1.1f, 0, 0);  // the third ball's centre
        float m[16];
        glGetFloatv(GL_MODELVIEW_MATRIX, m);
        SphereShiftTo(FrameFrustumAt(W, H), W, H, m[12], m[13], m[14], 0.5f, PreviewRight(W, H), PreviewTop(W, H),
                      &shiftX, &shiftY);
    }

    glLoadIdentity();
    glTranslatef(shiftX, shiftY, 0);
    gluLookAt(4.4, 4.5, 15, 4.5, 4.5, 0, 0, 1, 0);
    for (int k = 0; k < 3; k++) {
        glTranslatef(1.1f, 0, 0);
        if (!t.selectMode) NoteMovingBox(-0.5f, -0.5f, -0.5f, 0.5f, 0.5f, 0.5f, true);
        glRotatef(-25 - 28 * w[k], 1, 0.6f, 0.8f);
        DrawBall(0, 0, 0, next[k], 9, 9, 0.5f);
        glRotatef(25 + 28 * w[k], 1, 0.6f, 0.8f);
    }
    glPopMatrix();
    RestoreProjection(projection);
}
