// render_effects.cpp -- the particle effects on real Mesa: colours, timing, the trail's end, MoveTo.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "effects/Explosion.h"
#include "render/Bump.h"
#include "render/Draw.h"
#include "play/Scene.h"
#include "render/View.h"
#include "gl/render_support.h"
#include "play/Turn.h"
#include "core/Globals.h"

namespace {

const float kEye[3] = {4.5f, -1.5f, 13.5f};
const float kOne[4] = {1, 1, 1, 1};

class Effects : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(64, 64, false));
        ResetSituation();
        glLoadMatrixf(gameStartMatrix);
    }
    void TearDown() override { TearDownScene(); }
};

TEST_F(Effects, JokerSparksSpanTheScaleOrangeSparksHaveNoBlue)
{
    Explosion e{};
    e.Init(EM_EXPLODE, 4, 4, GL_LIGHT1, kOne, JOKER);
    int zeroChannels = 0, full = 0;
    for (const Particle& p : e.particles) {
        for (unsigned v : {p.red, p.green, p.blue}) {
            EXPECT_LE(v, 255u);
            zeroChannels += v == 0;
            full += v == 255;
        }
    }
    EXPECT_GT(zeroChannels, 60);  // about 29 % of 600 channels fall below zero
    EXPECT_GT(full, 0);

    e.Init(EM_EXPLODE, 4, 4, GL_LIGHT1, kOne, ORANGE);
    for (const Particle& p : e.particles) {
        EXPECT_EQ(p.blue, 0u);
        EXPECT_GE(p.red, 95u);  // (1 - 159/255) x 255 at the least
        EXPECT_LE(p.red, 255u);
        EXPECT_GE(p.green, 37u);
        EXPECT_LE(p.green, 100u);
    }
    // The vertex colours carry the spark colours with an opaque alpha.
    EXPECT_FLOAT_EQ(e.colors[0], e.particles[0].red / 255.0f);
    EXPECT_FLOAT_EQ(e.colors[16 * 7 + 4 * 3 + 1], e.particles[7].green / 255.0f);
    EXPECT_FLOAT_EQ(e.colors[3], 1.0f);
}

TEST_F(Effects, InitBuildsTheLayoutAndTheLight)
{
    Explosion e{};
    const float colour[4] = {1, 0.5f, 0.25f, 1};
    e.Init(EM_BURN, 2, 7, GL_LIGHT3, colour, BLUE);
    EXPECT_TRUE(e.active);
    EXPECT_EQ(e.mode, EM_BURN);
    EXPECT_FLOAT_EQ(e.glow, 1.0f);
    EXPECT_FLOAT_EQ(e.lightPos[0], 2.5f);
    EXPECT_FLOAT_EQ(e.lightPos[1], 7.5f);
    EXPECT_FLOAT_EQ(e.lightPos[2], 0.5f);
    EXPECT_FLOAT_EQ(e.lightColor[1], 0.5f);
    EXPECT_EQ(e.nIndices, 1200);
    EXPECT_EQ(e.nTexCoords, 1600);
    EXPECT_EQ(e.nColors, 3200);
    const unsigned want[6] = {4 * 199, 4 * 199 + 1, 4 * 199 + 2, 4 * 199 + 2, 4 * 199 + 1, 4 * 199 + 3};
    for (int i = 0; i < 6; i++) EXPECT_EQ(e.indices[6 * 199 + i], want[i]);
    const float tc[8] = {1, 1, 0, 1, 1, 0, 0, 0};
    for (int i = 0; i < 8; i++) EXPECT_EQ(e.texCoords[8 * 5 + i], tc[i]);
    for (const Particle& p : e.particles) {
        EXPECT_EQ(p.dist, 0.0f);
        EXPECT_GE(p.speed, 0.5f);
        EXPECT_LE(p.speed, 1.0f);
        EXPECT_GE(p.azimuth, 0.0f);
        EXPECT_LE(p.azimuth, 360.0f);
    }
    EXPECT_TRUE(glIsEnabled(GL_LIGHT3));
    GLfloat att[2];
    glGetLightfv(GL_LIGHT3, GL_CONSTANT_ATTENUATION, &att[0]);
    glGetLightfv(GL_LIGHT3, GL_QUADRATIC_ATTENUATION, &att[1]);
    EXPECT_FLOAT_EQ(att[0], 0.01f);
    EXPECT_FLOAT_EQ(att[1], 0.2f);
    Explosion trail{};
    trail.Init(EM_TRAIL, 2, 7, GL_LIGHT1, colour, BLUE);
    for (const Particle& p : trail.particles) EXPECT_FLOAT_EQ(p.dist, 0.4f);
}

TEST_F(Effects, TwoEffectsStartedTogetherShareThePattern)
{
    Explosion a{}, b{};
    a.Init(EM_EXPLODE, 1, 2, GL_LIGHT1, kOne, GREEN);
    b.Init(EM_EXPLODE, 6, 5, GL_LIGHT2, kOne, BLUE);
    for (int k = 0; k < 200; k++) {
        EXPECT_EQ(a.particles[k].elevation, b.particles[k].elevation);
        EXPECT_EQ(a.particles[k].azimuth, b.particles[k].azimuth);
    }
    EXPECT_NE(a.particles[0].red, b.particles[0].red);
}

TEST_F(Effects, ExplosionEndsWhenParticleOneReachesPointEight)
{
    Explosion& e = fire[0];
    e.Init(EM_EXPLODE, 4, 4, GL_LIGHT1, kOne, YELLOW);
    int frames = 0;
    bool done = false;
    while (!done && frames < 100) {
        float before = e.particles[1].dist;
        done = e.Do(1.0f, kEye);
        frames++;
        if (!done) {
            EXPECT_LT(e.particles[1].dist, 0.8f + 0.05f);
            EXPECT_LT(before, 0.8f);
        } else {
            EXPECT_GE(e.particles[1].dist, 0.8f);
        }
        for (int k = 0; k < 200; k += 3) ASSERT_EQ(e.particles[k].dist, 0.5f) << "spark " << k;
    }
    ASSERT_TRUE(done);
    EXPECT_GE(frames, 15);  // about 20 units of delta
    EXPECT_LE(frames, 25);
    EXPECT_TRUE(e.Do(1.0f, kEye)) << "a finished explosion stays finished";
    for (int k = 1; k < 200; k++) {
        if (k % 3) {
            EXPECT_GT(e.particles[k].dist, 0.5f);
        }
    }
}

TEST_F(Effects, ExplosionFadesWithParticleOneAndDimsItsLight)
{
    Explosion& e = fire[2];
    e.Init(EM_EXPLODE, 4, 4, GL_LIGHT3, kOne, WHITE);
    e.Do(1.0f, kEye);
    // Particle 0 is drawn before particle 1 moves: alpha 1 at distance 0.5.
    EXPECT_NEAR(e.particles[0].alpha, 1.0f, 1e-5f);
    const float d1 = e.particles[1].dist;
    EXPECT_NEAR(e.particles[5].alpha, 2.6666665f - 3.3333333f * d1, 1e-5f);
    EXPECT_EQ(e.colors[16 * 5 + 3], e.particles[5].alpha);
    e.Do(1.0f, kEye);
    EXPECT_FLOAT_EQ(e.glow, 1.0f) << "glow is particle 0's alpha of the previous frame";
    float diffuse[4];
    glGetLightfv(GL_LIGHT3, GL_DIFFUSE, diffuse);
    EXPECT_NEAR(diffuse[0], 1.0f, 1e-5f);
    e.Do(1.0f, kEye);
    glGetLightfv(GL_LIGHT3, GL_DIFFUSE, diffuse);
    EXPECT_LT(diffuse[0], 1.0f);
    EXPECT_NEAR(diffuse[0], e.glow, 1e-6f);
}

TEST_F(Effects, BurnSparkPastOneStartsAgainAtTheCentre)
{
    Explosion& e = fire[0];
    e.Init(EM_BURN, 3, 3, GL_LIGHT1, kOne, PEACH);
    e.particles[4].dist = 0.99f;
    e.particles[4].speed = 1.0f;
    e.Burn(1.0f, kEye);
    EXPECT_EQ(e.particles[4].dist, 0.0f);
    EXPECT_NEAR(e.particles[4].alpha, 0.01f, 1e-5f);
    e.Burn(1.0f, kEye);
    EXPECT_EQ(e.particles[4].alpha, 1.0f);
    EXPECT_NEAR(e.particles[4].dist, 0.06f, 1e-6f);
    // Restored state: depth test on, blending off, lighting on, depth writes on.
    EXPECT_TRUE(glIsEnabled(GL_DEPTH_TEST));
    EXPECT_FALSE(glIsEnabled(GL_BLEND));
    EXPECT_TRUE(glIsEnabled(GL_LIGHTING));
    GLboolean mask = GL_FALSE;
    glGetBooleanv(GL_DEPTH_WRITEMASK, &mask);
    EXPECT_TRUE(mask);
}

void Launch(int fromRow, int fromCol, int toRow, int toCol)
{
    r.originRow = fromRow;
    r.originCol = fromCol;
    r.startX = fromRow + 0.5f;
    r.startY = fromCol + 0.5f;
    r.endX = toRow + 0.5f;
    r.endY = toCol + 0.5f;
    float dx = r.endX - r.startX, dy = r.endY - r.startY;
    r.distance = std::sqrt(dx * dx + dy * dy);
    r.dirX = dx / r.distance;
    r.dirY = dy / r.distance;
    r.angle = 0;
    r.landed = false;
    v0[0] = r.dirX;
    v0[1] = r.dirY;
    v0[2] = 0;
}

TEST_F(Effects, MoveToStartsAndEndsHalfABallAboveTheTable)
{
    Launch(1, 2, 7, 5);
    float m[16];
    glLoadIdentity();
    MoveTo(0, m);
    EXPECT_NEAR(m[12], 1.5f, 1e-5f);
    EXPECT_NEAR(m[13], 2.5f, 1e-5f);
    EXPECT_NEAR(m[14], 0.5f, 1e-5f);
    float current[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, current);
    for (int i = 0; i < 16; i++) EXPECT_NEAR(current[i], m[i], 1e-6f) << "multiplied onto the identity";
    // The local z axis points forward and up at the start (45 degrees).
    EXPECT_NEAR(m[8], r.dirX * std::sqrt(0.5f), 1e-4f);
    EXPECT_NEAR(m[10], std::sqrt(0.5f), 1e-4f);

    glLoadIdentity();
    MoveTo(kPi, m);
    EXPECT_NEAR(m[12], 7.5f, 1e-4f);
    EXPECT_NEAR(m[13], 5.5f, 1e-4f);
    EXPECT_NEAR(m[14], 0.5f, 1e-4f);
    EXPECT_NEAR(m[10], -std::sqrt(0.5f), 1e-4f) << "forward and down at the landing";

    glLoadIdentity();
    MoveTo(kPi / 2, m);
    EXPECT_NEAR(m[14], 5.0f, 1e-4f);
    EXPECT_NEAR(m[10], 0.0f, 1e-4f);
}

TEST_F(Effects, TrailDiesOutAfterTheLandingWithoutMoving)
{
    Launch(0, 0, 8, 8);
    Explosion& e = fire[0];
    e.Init(EM_TRAIL, 0, 0, GL_LIGHT1, kOne, GREEN);
    float angle = 0;
    for (int i = 0; i < 40; i++) {
        glLoadMatrixf(gameStartMatrix);
        ASSERT_FALSE(e.Trail(1.0f, kEye, angle, false));
        angle += 0.1f;
    }
    // The sparks sit on a widening ring: born at 0.4, born again once past about 1.29.
    for (const Particle& p : e.particles) {
        EXPECT_GE(p.dist, 0.4f);
        EXPECT_LT(p.dist, 1.5f);
    }
    // Landed: the sparks freeze and fade at 0.1 per unit of delta. (A spark that the last
    // flying frame carried past 1.29 is put back to 0.4 once, in the first landed frame.)
    for (int i = 0; i < 2; i++) {
        glLoadMatrixf(gameStartMatrix);
        ASSERT_FALSE(e.Trail(1.0f, kEye, angle, true));
    }
    float frozen[2400];
    std::copy(e.vertices, e.vertices + 2400, frozen);
    float dists[200];
    for (int k = 0; k < 200; k++) dists[k] = e.particles[k].dist;
    int frames = 2;
    bool done = false;
    while (!done && frames < 50) {
        glLoadMatrixf(gameStartMatrix);
        done = e.Trail(1.0f, kEye, angle, true);
        frames++;
        int dark = 0;
        for (const Particle& p : e.particles) dark += p.alpha == 0.0f;
        EXPECT_EQ(done, dark >= 199);
        for (int k = 0; k < 200; k++) ASSERT_EQ(e.particles[k].dist, dists[k]);
        for (int i = 0; i < 2400; i++) ASSERT_EQ(e.vertices[i], frozen[i]);
    }
    EXPECT_TRUE(done);
    EXPECT_LE(frames, 11);  // alphas start at most 1
    GLfloat mv[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, mv);
    EXPECT_EQ(mv[0], 1.0f);
    EXPECT_EQ(mv[12], 0.0f) << "the trail leaves the identity";
}

TEST_F(Effects, SpritesFaceTheEye)
{
    Explosion& e = fire[0];
    e.Init(EM_EXPLODE, 4, 4, GL_LIGHT1, kOne, WHITE);
    glLoadIdentity();  // eye coordinates = table coordinates
    const float eye[3] = {4.5f, 4.5f, 20.0f};
    e.Do(1.0f, eye);
    // Sprite 0 at the centre + offset; its corners' normal must point at the eye.
    const float* c = e.vertices;
    float e1[3] = {c[3] - c[0], c[4] - c[1], c[5] - c[2]};
    float e2[3] = {c[6] - c[0], c[7] - c[1], c[8] - c[2]};
    float n[3] = {e1[1] * e2[2] - e1[2] * e2[1], e1[2] * e2[0] - e1[0] * e2[2], e1[0] * e2[1] - e1[1] * e2[0]};
    float mid[3] = {(c[0] + c[9]) / 2, (c[1] + c[10]) / 2, (c[2] + c[11]) / 2};
    float toEye[3] = {eye[0] - mid[0], eye[1] - mid[1], eye[2] - mid[2]};
    float dot = n[0] * toEye[0] + n[1] * toEye[1] + n[2] * toEye[2];
    float ln = std::sqrt(n[0] * n[0] + n[1] * n[1] + n[2] * n[2]);
    float le = std::sqrt(toEye[0] * toEye[0] + toEye[1] * toEye[1] + toEye[2] * toEye[2]);
    EXPECT_NEAR(dot / (ln * le), 1.0f, 1e-3f);
    EXPECT_NEAR(ln, 0.5f * 0.5f, 1e-4f) << "sprite side 2 x 0.25";
}

}  // namespace

namespace {

// A busy frame of the game's own (full board, a wave of explosions and their lights on the
// bump-mapped table) with the game's pictures.
class BusyFrame : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(kW, kH, true, TextureSet::GameFolder));
        if (!hasDot3) GTEST_SKIP() << "no bump mapping on this renderer";
        ResetSituation();
        static const COLORS cycle[8] = {GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE, JOKER, GREEN};
        for (int n = 0; n < 81; n++) game.board[n / 9][n % 9] = cycle[n % 7];
        for (int k = 0; k < 8; k++) {
            const float colour[4] = {lcolor[ORANGE - 1][0] / 255.0f, lcolor[ORANGE - 1][1] / 255.0f,
                                     lcolor[ORANGE - 1][2] / 255.0f, 1};
            fire[k].Init(EM_EXPLODE, k, (3 * k) % 9, avLight[k], colour, ORANGE);
        }
        t.state = GS_EXPLODING;
        t.explosionCount = 8;
        for (int i = 0; i < 3; i++) DrawFrame(kW, kH);  // the sparks fly out, the lights dim a little
    }
    void TearDown() override { TearDownScene(); }
    static const int kW = 480, kH = 360;
};

// The board of the busy frame as it stands: the balls, then the table under every light.
Frame LitBoard(int w, int h)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    glLoadMatrixf(gameStartMatrix);
    glMultMatrixf(tableRotationMatrix);
    DrawBoardBalls();
    DrawTableUnderTheEffects();
    return ReadFrame(w, h);
}

// Unit 1's texture in the bump passes only completes the unit: its texels never reach the
// colour. The board lit with one white texel there is the board lit with the shadow picture
// there (the former choice), pixel for pixel within one colour level.
TEST_F(BusyFrame, TheBumpStageTextureDoesNotChangeThePicture)
{
    ASSERT_NE(bumpStageTexture, 0u);
    int lights = 0;
    for (const Explosion& e : fire) lights += e.active;
    ASSERT_EQ(lights, 8) << "every effect light on";
    Frame now = LitBoard(kW, kH);
    Frame again = LitBoard(kW, kH);
    const unsigned int stage = bumpStageTexture;
    bumpStageTexture = g_Texture[1];  // the shadow picture, "Tex/Shadow.bmp"
    Frame before = LitBoard(kW, kH);
    bumpStageTexture = stage;
    int worst = 0, differ = 0, repeat = 0;
    for (size_t i = 0; i < now.rgb.size(); i++) {
        const int d = std::abs(now.rgb[i] - before.rgb[i]);
        worst = std::max(worst, d);
        differ += d != 0;
        repeat += now.rgb[i] != again.rgb[i];
    }
    ASSERT_EQ(repeat, 0) << "the same board twice";
    EXPECT_LE(worst, 1) << differ << " channels differ";
    if (worst > 1) {
        WritePng(now, ShotPath("busy-stage-texel"));
        WritePng(before, ShotPath("busy-stage-shadow"));
    }
    // The effect passes are in the picture indeed: without their lights the table is darker.
    for (Explosion& e : fire) e.active = false;
    Frame dark = LitBoard(kW, kH);
    for (Explosion& e : fire) e.active = true;
    int lit = 0;
    for (size_t i = 0; i < now.rgb.size(); i++) lit += now.rgb[i] > dark.rgb[i] + 8;
    EXPECT_GT(lit, 1000);
    WritePng(now, ShotPath("busy-board"));
}

}  // namespace
