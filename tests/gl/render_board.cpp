// render_board.cpp -- the table, the shadows, the balls and the bump-mapped surface on real Mesa.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <functional>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "effects/Explosion.h"
#include "gl/render_support.h"
#include "render/Bump.h"
#include "render/BumpProgram.h"
#include "render/Draw.h"
#include "render/GLExt.h"
#include "play/Scene.h"
#include "render/View.h"
#include "render/VectorMath.h"
#include "play/Turn.h"
#include "core/Files.h"
#include "core/Globals.h"

namespace {

// 20 pixels per field, looking straight down on the table: field (row, col) covers pixel
// columns 20 row .. 20 row + 19 and, counted from the bottom, rows 20 col .. 20 col + 19.
const int kPx = 20;
// Nine fields of 20 pixels make a picture 180 pixels square.
const int kSide = 9 * kPx;

// Builds an n by n picture of one colour, three bytes to the texel, and returns its texture name.
// With a uniform picture the sampled colour does not depend on texture coordinates or filtering.
unsigned int Solid(uint8_t r, uint8_t g, uint8_t b, int n = 8)
{
    std::vector<uint8_t> t;
    for (int i = 0; i < n * n; i++) t.insert(t.end(), {r, g, b});
    return MakeTexture(n, n, t);
}

// Gives each test a fresh scene with plain pictures and a view in which one unit is one field, so
// that expected colours can be worked out by hand and read at known pixels. A test sets the global
// game state, draws, and then reads the frame.
class Board : public ::testing::Test {
protected:
    void SetUp() override
    {
        // UseBump is virtual and may be asked here because SetUp runs after construction; from the
        // constructor a derived class's answer would not be seen.
        ASSERT_TRUE(SetupScene(kSide, kSide, UseBump()));
        ResetSituation();
        // Plain pictures: the table white, the shadow black inside a one-texel white frame,
        // sampled without filtering so its edges are sharp.
        glDeleteTextures(1, &g_Texture[0]);
        // The old texture is deleted before its slot is overwritten, as its name would be lost
        // afterwards.
        glDeleteTextures(1, &g_Texture[1]);
        g_Texture[0] = Solid(255, 255, 255);
        std::vector<uint8_t> shadow;
        for (int y = 0; y < 64; y++)
            for (int x = 0; x < 64; x++) {
                // The white frame is what a field shows where its shadow coordinates run outside
                // the picture; without it the black would stretch to the field's edge and no
                // shadow could look smaller than its field.
                uint8_t v = (x == 0 || y == 0 || x == 63 || y == 63) ? 255 : 0;
                shadow.insert(shadow.end(), {v, v, v});
            }
        g_Texture[1] = MakeTexture(64, 64, shadow, true);
        // These calls act on the bound texture, so they rely on MakeTexture leaving the new shadow
        // picture bound.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_NEAREST);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_NEAREST);
        // In the bump-mapped scene slot 11 holds the normals, which those tests replace
        // themselves; a white picture there would be read as a direction.
        if (!UseBump()) {
            glDeleteTextures(1, &g_Texture[11]);
            g_Texture[11] = Solid(255, 255, 255);
        }
        TopDown();
    }
    void TearDown() override { TearDownScene(); }
    virtual bool UseBump() const { return false; }

    // Besides setting the view it clears colour and depth, so a test that draws twice calls it
    // before the second drawing.
    void TopDown()
    {
        glMatrixMode(GL_PROJECTION);
        glLoadIdentity();
        glOrtho(0, 9, 0, 9, -10, 10);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        // Entries 0, 5, 10 and 15 are the diagonal: the identity, which matches a table that is
        // not turned.
        for (int i = 0; i < 16; i++) inverseTableRotationMatrix[i] = (i % 5 == 0) ? 1.0f : 0.0f;
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }
    // The pixel at fraction (fx, fy) of field (row, col).
    const uint8_t* Field(const Frame& f, int row, int col, float fx, float fy)
    {
        int x = (int)((row + fx) * kPx);
        int yUp = (int)((col + fy) * kPx);
        return f.at(x, kSide - 1 - yUp);
    }
    Frame Read() { return ReadFrame(kSide, kSide); }
};

// In the plain path, with lighting off, a field shows (255, 235, 200) times the shadow picture.
bool Lit(const uint8_t* p) { return p[0] == 255 && p[1] == 235 && p[2] == 200; }
// A little above black is let through, while a lit field is far from it in all three channels.
bool Shadowed(const uint8_t* p) { return p[0] < 10 && p[1] < 10 && p[2] < 10; }

TEST_F(Board, EmptyBoardHasNoShadows)
{
    glDisable(GL_LIGHTING);
    DrawTableUnderTheEffects();
    Frame f = Read();
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++) ASSERT_TRUE(Lit(Field(f, row, col, 0.5f, 0.5f))) << row << "," << col;
}

TEST_F(Board, RestingBallShadowCoversItsField)
{
    game.board[4][6] = BLUE;
    glDisable(GL_LIGHTING);
    DrawTableUnderTheEffects();
    Frame f = Read();
    EXPECT_TRUE(Shadowed(Field(f, 4, 6, 0.5f, 0.5f)));
    EXPECT_TRUE(Shadowed(Field(f, 4, 6, 0.1f, 0.9f)));
    EXPECT_TRUE(Lit(Field(f, 4, 5, 0.5f, 0.5f)));
    EXPECT_TRUE(Lit(Field(f, 5, 6, 0.5f, 0.5f)));
}

TEST_F(Board, ArrivingBallShadowGrowsFromAThirdToTheField)
{
    game.board[3][3] = GREEN;
    t.state = GS_ARRIVING;
    t.newCount = 1;
    t.newCells[0] = 3 * 9 + 3;
    ballSize = 0;
    glDisable(GL_LIGHTING);
    DrawTableUnderTheEffects();
    Frame f = Read();
    EXPECT_TRUE(Shadowed(Field(f, 3, 3, 0.5f, 0.5f)));
    EXPECT_TRUE(Shadowed(Field(f, 3, 3, 0.36f, 0.64f)));
    EXPECT_TRUE(Lit(Field(f, 3, 3, 0.3f, 0.5f)));
    EXPECT_TRUE(Lit(Field(f, 3, 3, 0.5f, 0.7f)));
    EXPECT_TRUE(Lit(Field(f, 3, 3, 0.1f, 0.1f)));

    ballSize = 0.5f;
    TopDown();
    DrawTableUnderTheEffects();
    f = Read();
    EXPECT_TRUE(Shadowed(Field(f, 3, 3, 0.1f, 0.1f)));
    EXPECT_TRUE(Shadowed(Field(f, 3, 3, 0.9f, 0.5f)));
}

TEST_F(Board, BouncingBallShadowShrinks)
{
    game.board[5][2] = PEACH;
    t.state = GS_SELECTED;
    t.selected = 5 * 9 + 2;
    t.curRow = 5;
    t.curCol = 2;
    t.ballZ = 2.0f;  // inset -0.4: the picture spans 1.8 fields' worth of coordinates
    glDisable(GL_LIGHTING);
    DrawTableUnderTheEffects();
    Frame f = Read();
    EXPECT_TRUE(Shadowed(Field(f, 5, 2, 0.5f, 0.5f)));
    EXPECT_TRUE(Lit(Field(f, 5, 2, 0.15f, 0.5f)));
    EXPECT_TRUE(Lit(Field(f, 5, 2, 0.5f, 0.85f)));
    EXPECT_TRUE(Shadowed(Field(f, 5, 2, 0.3f, 0.5f)));
}

class MovingShadow : public Board {
protected:
    void Move(float ballZ)
    {
        game.board[2][3] = ORANGE;
        t.state = GS_MOVING;
        t.selected = 2 * 9 + 3;
        t.curRow = 2;
        t.curCol = 3;
        t.nextRow = 3;
        t.nextCol = 3;
        t.ballZ = ballZ;
        shift = 0.25f;
        TopDown();
        glDisable(GL_LIGHTING);
        DrawTableUnderTheEffects();
    }
};

TEST_F(MovingShadow, SlidesAQuarterFieldTowardsTheNextField)
{
    Move(0.6f);
    Frame f = Read();
    // Field it heads to: coordinates 0.75 .. 1.75 across the rows, only its first quarter inside.
    EXPECT_TRUE(Shadowed(Field(f, 3, 3, 0.1f, 0.5f)));
    // Here the coordinate is 0.75 + 0.4 = 1.15, past the picture, so the white frame shows; at 0.1
    // it was 0.85, still inside.
    EXPECT_TRUE(Lit(Field(f, 3, 3, 0.4f, 0.5f)));
    EXPECT_TRUE(Lit(Field(f, 3, 3, 0.9f, 0.5f)));
    // Field it leaves: -0.25 .. 0.75, the first quarter outside.
    EXPECT_TRUE(Lit(Field(f, 2, 3, 0.1f, 0.5f)));
    // -0.25 + 0.4 = 0.15 is inside the picture, whereas 0.1 gave -0.15, outside it.
    EXPECT_TRUE(Shadowed(Field(f, 2, 3, 0.4f, 0.5f)));
    EXPECT_TRUE(Shadowed(Field(f, 2, 3, 0.9f, 0.5f)));
}

TEST_F(MovingShadow, NoShadowOnTheNextFieldAtRestingHeight)
{
    // 0.5 is the resting height itself and must not count as raised; the 0.6 of the test above
    // does.
    Move(0.5f);
    Frame f = Read();
    EXPECT_TRUE(Lit(Field(f, 3, 3, 0.1f, 0.5f)));
    EXPECT_TRUE(Shadowed(Field(f, 2, 3, 0.9f, 0.5f)));
}

TEST_F(Board, LaunchedBallLeavesNoShadowAtItsOrigin)
{
    game.board[1][1] = WHITE;
    game.board[7][7] = WHITE;
    t.state = GS_LAUNCHING;
    r.originRow = 1;
    r.originCol = 1;
    glDisable(GL_LIGHTING);
    DrawTableUnderTheEffects();
    Frame f = Read();
    EXPECT_TRUE(Lit(Field(f, 1, 1, 0.5f, 0.5f)));
    EXPECT_TRUE(Shadowed(Field(f, 7, 7, 0.5f, 0.5f)));
}

TEST_F(Board, TableLeavesTheStateTheBallsNeed)
{
    game.board[0][0] = YELLOW;
    DrawTableUnderTheEffects();
    GLint active = 0;
    glGetIntegerv(GL_ACTIVE_TEXTURE_ARB, &active);
    EXPECT_EQ(active, GL_TEXTURE0_ARB);
    EXPECT_TRUE(glIsEnabled(GL_TEXTURE_2D));
    qglActiveTextureARB(GL_TEXTURE1_ARB);
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    qglActiveTextureARB(GL_TEXTURE0_ARB);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    // The balls drawn after the table get their own light back.
    float ambient[4], diffuse[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    glGetLightfv(GL_LIGHT0, GL_DIFFUSE, diffuse);
    for (int i = 0; i < 4; i++) {
        EXPECT_FLOAT_EQ(ambient[i], kBallAmbient[i]);
        EXPECT_FLOAT_EQ(diffuse[i], kBallDiffuse[i]);
    }
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

// The picture bound for each ball colour.
struct BallCase {
    // The enumerators count from 1, as the tint table is read at colour - 1.
    COLORS colour;
    int slot;
};
class BallTexture : public Board, public ::testing::WithParamInterface<BallCase> {};

// Reads the binding and the current colour that DrawBall leaves behind, so no pixels are needed.
// Orange, yellow and peach share slot 5 and differ by tint alone.
TEST_P(BallTexture, BindsTheColoursPicture)
{
    DrawBall(4.5f, 4.5f, 0.5f, GetParam().colour, 4, 4, 0.5f);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((unsigned)bound, g_Texture[GetParam().slot]);
    float c[4];
    glGetFloatv(GL_CURRENT_COLOR, c);
    // GL holds the colour as 0 to 1 and the table as 0 to 255; half a level of tolerance covers
    // the conversion.
    EXPECT_NEAR(c[0] * 255, color[GetParam().colour - 1][0], 0.5f);
    EXPECT_NEAR(c[1] * 255, color[GetParam().colour - 1][1], 0.5f);
    EXPECT_NEAR(c[2] * 255, color[GetParam().colour - 1][2], 0.5f);
}
INSTANTIATE_TEST_SUITE_P(Colours, BallTexture,
                         ::testing::Values(BallCase{ORANGE, 5}, BallCase{YELLOW, 5}, BallCase{PEACH, 5},
                                           BallCase{BLUE, 6}, BallCase{WHITE, 7}, BallCase{GREEN, 8},
                                           BallCase{PURPLE, 9}, BallCase{JOKER, 10}));

TEST_F(Board, InSymbolModeEveryKindBindsItsOwnSymbolPictureWithItsTint)
{
    // The order has to match the symbol slots from TEX_SYMBOL_ORANGE on, because slot and kind are
    // paired by k alone.
    const COLORS kinds[8] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE, JOKER};
    for (int k = 0; k < 8; k++) g_Texture[TEX_SYMBOL_ORANGE + k] = Solid(uint8_t(30 * k), 0, 0);
    symbolMode = true;
    for (int k = 0; k < 8; k++) {
        SCOPED_TRACE(k);
        // The sizes alternate so that both ways of drawing a ball are covered, the full-size list
        // and the tessellated smaller one.
        DrawBall(4.5f, 4.5f, 0.5f, kinds[k], 4, 4, k % 2 ? 0.3f : 0.5f);
        GLint bound = 0;
        glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
        EXPECT_EQ((unsigned)bound, g_Texture[TEX_SYMBOL_ORANGE + k]);
        float c[4];
        glGetFloatv(GL_CURRENT_COLOR, c);
        EXPECT_NEAR(c[0] * 255, color[kinds[k] - 1][0], 0.5f);
        EXPECT_NEAR(c[2] * 255, color[kinds[k] - 1][2], 0.5f);
    }
    // symbolMode is global; switching it off also lets the last ball show that the ordinary
    // pictures return.
    symbolMode = false;
    DrawBall(4.5f, 4.5f, 0.5f, ORANGE, 4, 4, 0.5f);
    GLint bound = 0;
    glGetIntegerv(GL_TEXTURE_BINDING_2D, &bound);
    EXPECT_EQ((unsigned)bound, g_Texture[TEX_BALL]) << "and back to the colours' pictures";
}

TEST_F(Board, BallCentreCarriesItsTint)
{
    // With a white picture the pixel at the ball's centre is the tint and nothing else.
    glDeleteTextures(1, &g_Texture[5]);
    g_Texture[5] = Solid(255, 255, 255);
    glDisable(GL_LIGHTING);
    DrawBall(4.5f, 4.5f, 0.5f, ORANGE, 4, 4, 0.5f);
    DrawBall(6.5f, 2.5f, 0.5f, PEACH, 6, 2, 0.3f);  // an arriving size: tessellated, not the list
    Frame f = Read();
    const uint8_t* p = Field(f, 4, 4, 0.5f, 0.5f);
    EXPECT_NEAR(p[0], 255, 2);
    EXPECT_NEAR(p[1], 128, 2);
    EXPECT_NEAR(p[2], 64, 2);
    const uint8_t* q = Field(f, 6, 2, 0.5f, 0.5f);
    EXPECT_NEAR(q[1], 192, 2);
    EXPECT_TRUE(Lit(Field(f, 6, 2, 0.05f, 0.5f)) || Field(f, 6, 2, 0.05f, 0.5f)[1] == 0)
        << "a radius-0.3 ball leaves the field's edge free";
    // A radius of 0.3 about the centre covers 0.2 to 0.8 of the field, so 0.1 still shows the
    // cleared black.
    EXPECT_EQ(Field(f, 6, 2, 0.1f, 0.5f)[1], 0);
}

TEST_F(Board, AimedBallBurnsAndTheLightsComeBack)
{
    const float flame[4] = {1, 0.5f, 0, 1};
    fire[0].Init(EM_BURN, 3, 4, GL_LIGHT1, flame, ORANGE);
    SetAimedBallFlame(fire[0].lightColor);
    t.state = GS_AIMING;
    t.curRow = 3;
    t.curCol = 4;
    game.board[3][4] = ORANGE;
    glDeleteTextures(1, &g_Texture[5]);
    g_Texture[5] = Solid(255, 255, 255);
    const float noLight[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT0, GL_DIFFUSE, noLight);
    glLightfv(GL_LIGHT0, GL_AMBIENT, noLight);
    glDisable(GL_LIGHT1);
    const float blackDiffuse[4] = {0, 0, 0, 1};
    glLightfv(GL_LIGHT1, GL_DIFFUSE, blackDiffuse);
    DrawBall(3.5f, 4.5f, 0.5f, ORANGE, 3, 4, 0.5f);  // burning: the ball's ambient + 0.6 x flame
    DrawBall(6.5f, 4.5f, 0.5f, ORANGE, 6, 4, 0.5f);  // an ordinary ball
    Frame f = Read();
    const uint8_t* burning = Field(f, 3, 4, 0.5f, 0.5f);
    const uint8_t* plain = Field(f, 6, 4, 0.5f, 0.5f);
    // Light 0 is attenuated by 1.9, the scene ambient is OpenGL's 0.2; the tint of ORANGE is
    // (255, 128, 64).
    EXPECT_NEAR(plain[0], (0.2f + kBallAmbient[0] / 1.9f) * 255, 4) << "the ball's own ambient once the burn is drawn";
    EXPECT_NEAR(burning[0] - plain[0], 0.6f / 1.9f * 255, 4) << "the flame's red on top";
    EXPECT_NEAR(burning[1] - plain[1], 0.6f * 0.5f / 1.9f * 128, 3) << "the flame's green on top";
    EXPECT_NEAR(burning[2], plain[2], 2) << "the flame has no blue";
    EXPECT_TRUE(glIsEnabled(GL_LIGHT1));
    float ambient[4];
    glGetLightfv(GL_LIGHT0, GL_AMBIENT, ambient);
    for (int i = 0; i < 4; i++) EXPECT_FLOAT_EQ(ambient[i], kBallAmbient[i]);
}

// Selection names: fields 9 row + col, balls 100 + 9 row + col, the preview 190.
std::vector<GLuint> Names(const GLuint* buf, int hits)
{
    // A hit record is the number of names, the nearest and farthest depth, then the names, so
    // names start at i + 3 and the next record at i + 3 + n. If the buffer overflowed,
    // glRenderMode returns -1, the loop does not run and the list is empty.
    std::vector<GLuint> names;
    for (int h = 0, i = 0; h < hits; h++) {
        GLuint n = buf[i];
        for (GLuint k = 0; k < n; k++) names.push_back(buf[i + 3 + k]);
        i += 3 + n;
    }
    return names;
}

TEST_F(Board, SelectionPassNamesFieldsBallsAndThePreview)
{
    GLuint buf[256];
    glSelectBuffer(256, buf);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    t.selectMode = true;
    DrawField(2, 3, 0, 0, 0, 0, false);
    DrawBall(4.5f, 5.5f, 0.5f, GREEN, 4, 5, 0.5f);
    glLoadName(0);
    int hits = glRenderMode(GL_RENDER);
    std::vector<GLuint> names = Names(buf, hits);
    ASSERT_EQ(names.size(), 2u);
    EXPECT_EQ(names[0], 21u);
    EXPECT_EQ(names[1], 141u);

    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    gluPerspective(45, 1.0, 0.5, 150);
    glMatrixMode(GL_MODELVIEW);
    glRenderMode(GL_SELECT);
    glInitNames();
    glPushName(0);
    DrawNext(game.incoming, 0.3f, 1.0f);
    glLoadName(0);
    hits = glRenderMode(GL_RENDER);
    names = Names(buf, hits);
    ASSERT_FALSE(names.empty());
    for (GLuint n : names) EXPECT_EQ(n, 190u);
    t.selectMode = false;
}

// ---- the bump-mapped surface ------------------------------------------------------------

class Bump : public Board {
protected:
    bool UseBump() const override { return true; }
    void FlatNormals()
    {
        glDeleteTextures(1, &g_Texture[11]);
        // A normal is stored as (n + 1) / 2 * 255, so (128, 128, 255) is nearly (0, 0, 1),
        // straight up. A field's brightness is then the z part of the direction to the light.
        g_Texture[11] = Solid(128, 128, 255);
    }
    // Draws the bump surface by itself, without the table's picture over it. With false the light
    // stands where the test put g_LightBumpPosition; with true it is the main light, placed by way
    // of the inverse table rotation. Lighting and colour material are switched off first, so only
    // the bump light colours the surface.
    void Pass(bool mainLight)
    {
        qglActiveTextureARB(GL_TEXTURE1_ARB);
        glBindTexture(GL_TEXTURE_2D, g_Texture[1]);
        qglActiveTextureARB(GL_TEXTURE0_ARB);
        glDisable(GL_LIGHTING);
        glDisable(GL_COLOR_MATERIAL);
        DrawBumpField(mainLight);
        qglActiveTextureARB(GL_TEXTURE0_ARB);
    }
};

TEST_F(Bump, ArraysHoldEveryFieldOnce)
{
    // 81 fields with 4 corners make 81 * 4 * 3 = 972 coordinates and 81 * 4 * 2 = 648 texture
    // coordinates; two triangles a field make 81 * 6 = 486 indices.
    EXPECT_EQ(nBumpVert, 972);
    EXPECT_EQ(nBumpTex, 648);
    EXPECT_EQ(nBumpInd, 486);
    const int n = 9 * 4 + 7;  // field (4, 7)
    // The corners run (row + 1, col + 1), (row, col + 1), (row + 1, col), (row, col); the indices
    // below depend on this order.
    const float want[12] = {5, 8, 0, 4, 8, 0, 5, 7, 0, 4, 7, 0};
    for (int i = 0; i < 12; i++) EXPECT_EQ(bumpVertices[12 * n + i], want[i]);
    // Both triangles share the edge between corners 1 and 2. For field 43 the indices start at
    // 172.
    const unsigned idx[6] = {4u * n, 4u * n + 1, 4u * n + 2, 4u * n + 2, 4u * n + 1, 4u * n + 3};
    for (int i = 0; i < 6; i++) EXPECT_EQ(bumpIndices[6 * n + i], idx[i]);
    // A second set-up has to start counting from 0 again; appending would double the counts.
    SetupBumpArrays();
    EXPECT_EQ(nBumpVert, 972) << "set-up twice builds the same arrays";
}

TEST_F(Bump, LightStraightAboveACornerLightsItFully)
{
    FlatNormals();
    bumplightColor[0] = bumplightColor[1] = bumplightColor[2] = 1;
    // The light stands 2 above the point (3, 4), a corner that fields (3, 4) and (2, 3) share, so
    // the pixels on either side of it are both checked.
    g_LightBumpPosition[0] = 3;
    g_LightBumpPosition[1] = 4;
    g_LightBumpPosition[2] = 2;
    Pass(false);
    Frame f = Read();
    for (auto p : {Field(f, 3, 4, 0.03f, 0.03f), Field(f, 2, 3, 0.97f, 0.97f)})
        for (int c = 0; c < 3; c++) EXPECT_GE(p[c], 247) << c;
    // Further out the light comes in at a slant: darker.
    EXPECT_LT(Field(f, 7, 7, 0.5f, 0.5f)[0], 120);
}

TEST_F(Bump, TiltedNormalsDotTheLightDirection)
{
    glDeleteTextures(1, &g_Texture[11]);
    g_Texture[11] = Solid(255, 128, 128);  // every normal along +x
    bumplightColor[0] = bumplightColor[1] = bumplightColor[2] = 1;
    g_LightBumpPosition[0] = 3;
    g_LightBumpPosition[1] = 4;
    g_LightBumpPosition[2] = 2;
    Pass(false);
    Frame f = Read();
    // The direction is (0, 0, 1) here and the normal (1, 0, 0), so their product is 0.
    EXPECT_LT(Field(f, 3, 4, 0.03f, 0.03f)[0], 20) << "straight under the light: across the normal";
    // Field (1, 4), corner (1, 4): direction (2, 0, 2) / 2.83, x component 0.71.
    EXPECT_NEAR(Field(f, 1, 4, 0.03f, 0.03f)[0], 0.707f * 255, 12);
    // From x = 6.5 the light at x = 3 lies towards -x; the product is negative and is cut off at
    // 0.
    EXPECT_LT(Field(f, 6, 4, 0.5f, 0.5f)[0], 5) << "the light behind the normal";
}

TEST_F(Bump, MainLightIsBrightestAtTheNearCorner)
{
    FlatNormals();
    DrawTableUnderTheEffects();  // main pass only, colour (1.0, 0.85, 0.75), white table picture over it
    Frame f = Read();
    const uint8_t* near = Field(f, 0, 0, 0.03f, 0.03f);
    const uint8_t* far = Field(f, 8, 8, 0.97f, 0.97f);
    // Corner (0, 0): direction (-1.5, -1.5, 4.5) / 4.97, z 0.905; corner (9, 9): 0.29.
    EXPECT_NEAR(near[0], 0.905f * 255, 6);
    EXPECT_NEAR(near[1], 0.905f * 0.85f * 255, 6);
    EXPECT_NEAR(near[2], 0.905f * 0.75f * 255, 6);
    EXPECT_NEAR(far[0], 0.29f * 255, 6);
    EXPECT_NEAR(far[2], 0.29f * 0.75f * 255, 6);
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    EXPECT_TRUE(glIsEnabled(GL_COLOR_MATERIAL));
    GLint func = 0;
    glGetIntegerv(GL_DEPTH_FUNC, &func);
    EXPECT_EQ(func, GL_LESS);
    EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
}

TEST_F(Bump, MainLightTurnsWithTheView)
{
    FlatNormals();
    // The table turned by 90 degrees about its centre (counter-clockwise from above): in table
    // space the light now stands beyond the corner (0, 9), not beyond (9, 0).
    glPushMatrix();
    // The modelview stack only serves to work the rotation out. After the pop the view looks
    // straight down as before, so the picture stays unturned and only the light moves.
    glLoadIdentity();
    glTranslatef(4.5f, 4.5f, 0);
    glRotatef(90, 0, 0, 1);
    glTranslatef(-4.5f, -4.5f, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, tableRotationMatrix);
    glPopMatrix();
    // The light is fixed in the view, so the inverse rotation carries it into table space. From
    // the centre it stood at (-6, -6); turned back by 90 degrees that is (-6, 6), the point (-1.5,
    // 10.5).
    MatrixInverse(tableRotationMatrix, inverseTableRotationMatrix);
    bumplightColor[0] = bumplightColor[1] = bumplightColor[2] = 1;
    Pass(true);
    Frame f = Read();
    // Corner (0, 9) now has the z part 0.905, about 231 levels. The opposite corner (9, 0) falls
    // to 0.29, about 74, and (0, 0) to about 0.39, roughly 100.
    EXPECT_GT(Field(f, 0, 8, 0.03f, 0.97f)[0], 220);
    EXPECT_LT(Field(f, 8, 0, 0.97f, 0.03f)[0], 85);
    EXPECT_LT(Field(f, 0, 0, 0.03f, 0.03f)[0], 200);
}

TEST_F(Bump, EffectPassesAddTheirLightFromTheFirstEffectOn)
{
    FlatNormals();
    const float blue[4] = {0, 0, 1, 1};
    DrawTableUnderTheEffects();
    Frame quiet = Read();
    auto added = [&](const Frame& f, int row, int col) {
        return (int)Field(f, row, col, 0.5f, 0.5f)[2] - (int)Field(quiet, row, col, 0.5f, 0.5f)[2];
    };

    // An active effect behind an inactive first slot lights nothing.
    fire[1].Init(EM_EXPLODE, 6, 6, GL_LIGHT2, blue, BLUE);
    TopDown();
    DrawTableUnderTheEffects();
    Frame f = Read();
    EXPECT_NEAR(added(f, 6, 6), 0, 1);

    // The first slot alone: its light 0.2 above the ball's centre, colour x (1.0875 - 0.175 x 0.7).
    fire[1].active = false;
    fire[0].Init(EM_EXPLODE, 6, 6, GL_LIGHT1, blue, BLUE);
    TopDown();
    DrawTableUnderTheEffects();
    f = Read();
    const float fade = 1.0875f - 0.175f * 0.7f;
    // Field centre: corners 0.71 away at height 0.7, direction z 0.70.
    EXPECT_NEAR(added(f, 6, 6), 0.70f * fade * 255, 10);
    // Field (0, 8): corners about 6.4 away, z about 0.11.
    const int once = added(f, 0, 8);
    EXPECT_NEAR(once, 0.11f * fade * 255, 8);
    EXPECT_EQ(added(f, 6, 6) > 0 && Field(f, 6, 6, 0.5f, 0.5f)[0] == Field(quiet, 6, 6, 0.5f, 0.5f)[0], true)
        << "a blue light adds blue only";

    // Both slots: two passes.
    fire[1].active = true;
    TopDown();
    DrawTableUnderTheEffects();
    f = Read();
    EXPECT_NEAR(added(f, 0, 8), 2 * once, 3);
    fire[0].active = fire[1].active = false;
}

TEST_F(Bump, FireballLightsTheTableFromWhereItFlies)
{
    FlatNormals();
    const float red[4] = {1, 0, 0, 1};
    fire[0].Init(EM_TRAIL, 0, 0, GL_LIGHT1, red, ORANGE);
    t.state = GS_LAUNCHING;
    r.originRow = 0;
    r.originCol = 0;
    r.startX = 0.5f;
    r.startY = 0.5f;
    r.distance = 8;
    r.dirX = 1;
    r.dirY = 0;
    r.angle = kPi * 0.75f;  // at x = 6.5, height 0.5 + 4.5 sin = 3.68
    DrawTableUnderTheEffects();
    Frame f = Read();
    const float zLight = 0.5f + 4.5f * std::sin(kPi * 0.75f);
    EXPECT_GT(Field(f, 6, 0, 0.5f, 0.5f)[0], Field(f, 1, 8, 0.5f, 0.5f)[0] + 20)
        << "brighter under the fireball (light fading with height " << zLight << ")";
    fire[0].active = false;
}

// The bump-mapped table where only the main light shines is drawn in one pass: the same picture
// as the lit surface with the table's picture multiplied over it, within one colour level, with
// the game's own pictures at the start view and with the table turned, for every way a field
// carries its shadow.
class OnePassTable : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(kW, kH, true, TextureSet::GameFolder));
        if (!hasDot3) GTEST_SKIP() << "no bump mapping on this renderer";
        ASSERT_TRUE(bumpOnePass) << "the renderer offers four texture units";
        ResetSituation();
        static const COLORS cycle[7] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE};
        for (int n = 0; n < 81; n += 3) game.board[n / 9][n % 9] = cycle[n % 7];
    }
    void TearDown() override
    {
        bumpOnePass = true;
        TearDownScene();
    }
    // The balls and the table at the view turned by angle (radians) about the table's centre.
    Frame Board(float angle)
    {
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        glMatrixMode(GL_MODELVIEW);
        glLoadIdentity();
        glTranslatef(4.5f, 4.5f, 0);
        glRotatef(angle * 180.0f / kPi, 0, 0, 1);
        glTranslatef(-4.5f, -4.5f, 0);
        glGetFloatv(GL_MODELVIEW_MATRIX, tableRotationMatrix);
        MatrixInverse(tableRotationMatrix, inverseTableRotationMatrix);
        glLoadMatrixf(gameStartMatrix);
        glMultMatrixf(tableRotationMatrix);
        DrawBoardBalls();
        DrawTableUnderTheEffects();
        return ReadFrame(kW, kH);
    }
    // Both ways light every pixel of the fields alike, but the lit surface lies on the table and
    // the fields over it are lifted: on the table's outline the two passes cover a pixel apart,
    // showing the background or the bare light there. Off the outline the pictures agree within
    // a level; under several lights, whose shares the passes round one by one, a pixel here and
    // there may come out two levels apart (atTwo of them at most), none further. atOne, where
    // given, bounds the pixels a level apart.
    static void ExpectTheSamePicture(const Frame& one, const Frame& two, const char* name, int atTwo = 0,
                                     int atOne = kW * kH)
    {
        const uint8_t* background = two.at(0, 0);
        auto outline = [&](int x, int y) {
            for (int dy = -1; dy <= 1; dy++)
                for (int dx = -1; dx <= 1; dx++) {
                    const int nx = std::min(std::max(x + dx, 0), kW - 1);
                    const int ny = std::min(std::max(y + dy, 0), kH - 1);
                    const uint8_t* p = two.at(nx, ny);
                    if (p[0] == background[0] && p[1] == background[1] && p[2] == background[2]) return true;
                }
            return false;
        };
        int worst = 0, differ = 0, two2 = 0, onOutline = 0, lit = 0, ones = 0;
        for (int y = 0; y < kH; y++) {
            for (int x = 0; x < kW; x++) {
                int d = 0;
                for (int i = 0; i < 3; i++) d = std::max(d, std::abs(one.at(x, y)[i] - two.at(x, y)[i]));
                lit += one.lum(x, y) > 120;
                ones += d == 1;
                if (d <= 1) continue;
                if (outline(x, y)) {
                    onOutline++;
                    continue;
                }
                if (d == 2) {
                    two2++;
                    continue;
                }
                worst = std::max(worst, d);
                differ++;
            }
        }
        EXPECT_EQ(worst, 0) << differ << " pixels off the outline differ by more than two levels";
        EXPECT_LE(two2, atTwo) << "pixels off the outline two levels apart";
        EXPECT_LE(ones, atOne) << "pixels a level apart";
        EXPECT_LT(onOutline, kW + kH) << "pixels of the outline only";
        std::printf("%s: %d on the outline, %d two levels apart, %d one\n", name, onOutline, two2, ones);
        EXPECT_GT(lit, kW * kH / 8) << "the table is lit";
        if (worst > 0 || two2 > atTwo || ones > atOne) {
            WritePng(one, ShotPath(std::string("table-one-pass-") + name));
            WritePng(two, ShotPath(std::string("table-passes-") + name));
        }
    }
    // A ball on its way from (4, 4) to (5, 4), its shadow sliding along.
    static void MovingBall()
    {
        game.board[4][4] = BLUE;
        t.state = GS_MOVING;
        t.selected = 4 * 9 + 4;
        t.curRow = t.curCol = 4;
        t.nextRow = 5;
        t.nextCol = 4;
        t.ballZ = 0.6f;
        shift = 0.3f;
    }
    static const int kW = 480, kH = 360;
};

TEST_F(OnePassTable, IsTheTableOfTwoPasses)
{
    struct Case {
        const char* name;
        void (*set)();
    } cases[] = {
        {"waiting", [] {}},
        {"selected, bouncing",
         [] {
             t.state = GS_SELECTED;
             t.selected = 3 * 9 + 3;
             t.curRow = t.curCol = 3;
             t.ballZ = 1.4f;
         }},
        {"moving", MovingBall},
        {"arriving",
         [] {
             game.board[8][7] = GREEN;
             t.state = GS_ARRIVING;
             t.newCount = 1;
             t.newCells[0] = 8 * 9 + 7;
             ballSize = 0.3f;
         }},
    };
    for (const Case& c : cases) {
        for (float angle : {0.0f, 2.2f}) {
            SCOPED_TRACE(testing::Message() << c.name << ", table turned by " << angle);
            c.set();
            bumpOnePass = true;
            Frame one = Board(angle);
            bumpOnePass = false;
            Frame two = Board(angle);
            ExpectTheSamePicture(one, two, c.name);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        }
    }
}

// Under the effects' lights the table is drawn in one pass too, by the lighting program: the
// picture of the main light's surface, one additive pass per light and the picture multiplied
// over them, within one colour level, for few and many lights, faint and saturating ones, and the
// fireball's light in flight.
TEST_F(OnePassTable, UnderTheEffectsLightsIsTheTableOfThePasses)
{
    ASSERT_TRUE(BumpProgramReady()) << "the renderer offers fragment programs";
    static const float kColours[8][4] = {{1, 0.3f, 0.1f, 1}, {0.2f, 0.4f, 1, 1}, {0.3f, 1, 0.3f, 1},
                                         {1, 1, 0.2f, 1},    {1, 0.5f, 0.8f, 1}, {0.6f, 0.2f, 1, 1},
                                         {1, 1, 1, 1},       {0.9f, 0.6f, 0.3f, 1}};
    auto explode = [](int k, int row, int col, float glow) {
        fire[k].Init(EM_EXPLODE, row, col, GL_LIGHT1 + (k % 7), kColours[k], GREEN);
        fire[k].glow = glow;
    };
    struct Case {
        const char* name;
        std::function<void()> set;
    } cases[] = {
        {"one light, low in a corner", [&] { explode(0, 0, 8, 1); }},
        {"three lights", [&] { explode(0, 2, 2, 0.8f), explode(1, 6, 3, 1), explode(2, 4, 7, 0.5f); }},
        {"eight lights, the table at full light",
         [&] {
             for (int k = 0; k < 8; k++) explode(k, k, (3 * k) % 9, 1);
         }},
        {"lights almost out", [&] { explode(0, 4, 4, 0.01f), explode(1, 1, 6, 0.003f); }},
        {"the fireball's light in flight",
         [&] {
             game.board[0][0] = ORANGE;
             fire[0].Init(EM_TRAIL, 0, 0, GL_LIGHT1, kColours[0], ORANGE);
             t.state = GS_LAUNCHING;
             r.originRow = r.originCol = 0;
             r.startX = r.startY = 0.5f;
             r.distance = 8;
             r.dirX = 1;
             r.dirY = 0;
             r.angle = 2.0f;
         }},
        {"a ball moving under two lights",
         [&] {
             explode(0, 7, 1, 1), explode(1, 1, 1, 0.7f);
             MovingBall();
         }},
    };
    for (const Case& c : cases) {
        for (float angle : {0.0f, 2.2f}) {
            SCOPED_TRACE(testing::Message() << c.name << ", table turned by " << angle);
            ResetSituation();
            for (int n = 0; n < 81; n += 3) game.board[n / 9][n % 9] = n % 2 ? BLUE : YELLOW;
            c.set();
            bumpOnePass = true;
            Frame one = Board(angle);
            bumpOnePass = false;
            Frame two = Board(angle);
            // The program rounds each light's share as its pass does: but for a few pixels where
            // the lights' directions, taken at the points behind the lifted fields, round the
            // other way, the pictures agree to the level (without that rounding a tenth of the
            // pixels came out a level apart, and a few dozen two).
            ExpectTheSamePicture(one, two, c.name, 4, kW * kH * 3 / 200);
            EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        }
    }
}

// A renderer without fragment programs draws the table under the lights in passes, as before.
TEST_F(OnePassTable, WithoutFragmentProgramsTheLightsArePasses)
{
    const float red[4] = {1, 0.2f, 0.1f, 1};
    fire[0].Init(EM_EXPLODE, 3, 5, GL_LIGHT1, red, GREEN);
    bumpOnePass = false;
    Frame passes = Board(0);
    const PFNGLPROGRAMSTRINGARBPROC programString = qglProgramStringARB;
    qglProgramStringARB = nullptr;
    ResetBumpProgram();
    bumpOnePass = true;
    EXPECT_FALSE(BumpProgramReady());
    Frame drawn = Board(0);
    qglProgramStringARB = programString;
    ResetBumpProgram();
    int apart = 0;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            for (int i = 0; i < 3; i++) apart += drawn.at(x, y)[i] != passes.at(x, y)[i];
    EXPECT_EQ(apart, 0) << "the passes' picture";
    EXPECT_TRUE(BumpProgramReady()) << "made again in the same context once the entry point is back";
}

}  // namespace
