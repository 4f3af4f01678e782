// render_shots.cpp -- chosen game situations drawn in one frame at 1024 x 768 and written to
// <build>/shots/*.png, with pixel checks where a picture shows a fault best.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>
#include <algorithm>
#include <cmath>
#include <sys/stat.h>
#include <tuple>

#include "effects/Explosion.h"
#include "effects/Overlay.h"
#include "gl/render_support.h"
#include "render/OverlayLayout.h"
#include "play/Scene.h"
#include "play/Turn.h"
#include "core/Globals.h"

namespace {

const int kW = 1024, kH = 768;

struct Pixel {
    int x, y;
};

// Where a table-space point lands on the screen in the unturned view (row 0 at the top).
Pixel Project(float x, float y, float z)
{
    double model[16], proj[16];
    for (int i = 0; i < 16; i++) model[i] = gameStartMatrix[i];
    GLint viewport[4] = {0, 0, kW, kH};
    glMatrixMode(GL_PROJECTION);
    glGetDoublev(GL_PROJECTION_MATRIX, proj);
    glMatrixMode(GL_MODELVIEW);
    double wx, wy, wz;
    gluProject(x, y, z, model, proj, viewport, &wx, &wy, &wz);
    return {(int)wx, kH - 1 - (int)wy};
}

// Sum of brightness over a square of half-side h around p.
long Brightness(const Frame& f, Pixel p, int h)
{
    long sum = 0;
    for (int y = p.y - h; y <= p.y + h; y++)
        for (int x = p.x - h; x <= p.x + h; x++)
            if (x >= 0 && y >= 0 && x < f.width && y < f.height) sum += f.lum(x, y);
    return sum;
}

// A busy board: every colour, a joker, some gaps.
void BusyBoard()
{
    static const COLORS cycle[8] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE, JOKER};
    int k = 0;
    for (int row = 0; row < 9; row++)
        for (int col = 0; col < 9; col++)
            if ((row * 5 + col * 3) % 4 != 0) game.board[row][col] = cycle[k++ % 8];
    game.board[4][4] = EMPTY;
    game.board[4][5] = EMPTY;
    game.board[4][6] = ORANGE;
    game.board[2][6] = BLUE;
}

// (bump mapping, the generated pictures of the game folder instead of the tests' own)
using ShotParam = std::tuple<bool, bool>;

class Shots : public ::testing::TestWithParam<ShotParam> {
protected:
    void SetUp() override
    {
        if (std::get<1>(GetParam())) {
            struct stat st;
            std::string tex = std::string(QUILL_GAME_DIR) + "/Tex/ball.bmp";
            if (stat(tex.c_str(), &st) != 0) GTEST_SKIP() << "no generated pictures in " << QUILL_GAME_DIR;
            textures = TextureSet::GameFolder;
        }
        ASSERT_TRUE(SetupScene(kW, kH, Bump(), textures));
        ResetSituation();
    }
    void TearDown() override { TearDownScene(); }
    bool Bump() const { return std::get<0>(GetParam()); }
    std::string Name(const char* base) const
    {
        std::string n = base;
        n += Bump() ? "_bump" : "_plain";
        if (textures == TextureSet::GameFolder) n += "_game";
        return n;
    }
    // One frame of the game, kept as a picture.
    Frame Shot(const char* base)
    {
        Frame f = DrawFrame(kW, kH);
        EXPECT_TRUE(WritePng(f, ShotPath(Name(base))));
        EXPECT_EQ(glGetError(), (GLenum)GL_NO_ERROR);
        return f;
    }
    TextureSet textures = TextureSet::Synthetic;
};

TEST_P(Shots, BoardBallsAreTintedAndLit)
{
    BusyBoard();
    Frame f = Shot("board");
    // The top of the orange ball at (4, 6) and of the blue one at (2, 6).
    const uint8_t* orange = f.at(Project(4.5f, 6.5f, 0.9f).x, Project(4.5f, 6.5f, 0.9f).y);
    const uint8_t* blue = f.at(Project(2.5f, 6.5f, 0.9f).x, Project(2.5f, 6.5f, 0.9f).y);
    EXPECT_GT(orange[0], orange[1]);
    EXPECT_GT(orange[1], orange[2]);
    EXPECT_GT(orange[0], 100);
    EXPECT_GT(blue[2], blue[0]) << "blue tint and the special picture";
    // The free fields (4, 4) and (4, 5) show the table.
    const Pixel freeField = Project(4.5f, 4.5f, 0);
    EXPECT_GT(f.lum(freeField.x, freeField.y), 60);
}

TEST_P(Shots, BouncingBallCastsAShadowDarkerThanTheTable)
{
    BusyBoard();
    t.state = GS_SELECTED;
    t.curRow = 4;
    t.curCol = 6;
    t.selected = 4 * 9 + 6;
    t.ballX = 4.5f;
    t.ballY = 6.5f;
    t.ballZ = 2.0f;
    Frame f = Shot("selected");
    const Pixel shadow = Project(4.5f, 6.5f, 0);
    const Pixel table = Project(4.5f, 4.5f, 0);
    EXPECT_LT(Brightness(f, shadow, 3) * 10, Brightness(f, table, 3) * 8)
        << "the shadow under the raised ball is darker than the bare table";
}

TEST_P(Shots, ExplosionSparksBrightenAroundTheirFields)
{
    BusyBoard();
    Frame before = DrawFrame(kW, kH);
    // The first wave of a line, started: its five fields emptied, their effects running.
    t.state = GS_EXPLODING;
    t.wave = 0;
    t.explosionCount = 5;
    t.waveDone = false;
    for (int k = 0; k < 5; k++) {
        const int col = 2 + k;
        const COLORS c = game.board[6][col] ? game.board[6][col] : YELLOW;
        const float rgba[4] = {lcolor[c - 1][0] / 255.0f, lcolor[c - 1][1] / 255.0f, lcolor[c - 1][2] / 255.0f, 1};
        fire[k].Init(EM_EXPLODE, 6, col, avLight[k], rgba, c);
        game.board[6][col] = EMPTY;
    }
    for (int i = 0; i < 7; i++) RenderScene();
    Frame f = Shot("explosion");
    // Sparks are spread over a shell: look at a ring-sized box around the wave's middle.
    const Pixel mid = Project(6.5f, 4.5f, 0.5f);
    EXPECT_GT(Brightness(f, mid, 40), Brightness(before, mid, 40) * 11 / 10);
    for (int k = 0; k < 5; k++) EXPECT_TRUE(fire[k].active);
}

TEST_P(Shots, AimedBallBurns)
{
    BusyBoard();
    Frame before = DrawFrame(kW, kH);
    t.state = GS_AIMING;
    t.curRow = 4;
    t.curCol = 6;
    const float flame[4] = {1, 0, 0, 1};
    fire[0].Init(EM_BURN, 4, 6, GL_LIGHT1, flame, ORANGE);
    for (int i = 0; i < 40; i++) RenderScene();
    Frame f = Shot("burn");
    const Pixel ball = Project(4.5f, 6.5f, 0.8f);
    EXPECT_GT(Brightness(f, ball, 25), Brightness(before, ball, 25) * 11 / 10);
}

TEST_P(Shots, FireballDragsATrail)
{
    BusyBoard();
    game.board[1][1] = PURPLE;
    game.board[7][3] = EMPTY;
    StartFlight(1, 1, 7, 3);
    // The frame moves the fireball on by 0.1 a frame at a time step of 1.
    for (int i = 0; i < 18; i++) RenderScene();
    const float angle = r.angle;
    Frame f = Shot("trail");
    // The ball is drawn at flight parameter 1.8: high over the table, the trail behind it.
    const float s = angle * r.distance / kPi;
    const Pixel ball = Project(r.startX + s * r.dirX, r.startY + s * r.dirY, 0.5f + 4.5f * std::sin(angle));
    EXPECT_GT(Brightness(f, ball, 30), 0);
    EXPECT_TRUE(fire[0].active);
}

TEST_P(Shots, MovingAndArrivingBalls)
{
    BusyBoard();
    t.state = GS_MOVING;
    t.curRow = 4;
    t.curCol = 6;
    t.nextRow = 4;
    t.nextCol = 5;
    t.selected = 4 * 9 + 6;
    t.dirRow = 0;
    t.dirCol = -1;
    t.step = 1;
    t.pathLen = 3;
    t.ballX = 4.5f;
    t.ballY = 6.5f - 0.4f;
    t.ballZ = 0.5f + std::sin(0.4f * kPi);
    shift = 0.4f;
    delta = 0;  // the ball stays where it is for the picture
    Shot("moving");

    ResetSituation();
    BusyBoard();
    t.state = GS_ARRIVING;
    t.newCount = 3;
    t.newCells[0] = 4 * 9 + 4;
    t.newCells[1] = 4 * 9 + 5;
    t.newCells[2] = 0;
    game.board[4][4] = GREEN;
    game.board[4][5] = PURPLE;
    game.board[0][0] = JOKER;
    ballSize = 0.3f;
    Shot("arriving");
}

TEST_P(Shots, OverlayTextAndButtonsStandWhereTheLayoutPutsThem)
{
    Frame f = Shot("overlay");
    if (textures != TextureSet::Synthetic) return;
    // The synthetic font draws every glyph in a 42-texel cell with a frame from texel 6 to 36:
    // "SCORE" at the layout's (819, 230) at this size, 42 pixels a glyph = one texel per pixel,
    // would end at 1029, past the right edge; it ends at 0.995 W instead, from x 808.
    ASSERT_EQ(OverlayTextX(kScoreLabel, kW, kH), 819);
    const int x = FittedTextX(kScoreLabel, 5, kW, kH), y = OverlayTextY(kScoreLabel, kW, kH);
    ASSERT_EQ(x, 808);
    ASSERT_EQ(y, 230);
    ASSERT_EQ(OverlayTextSize(kScoreLabel, kW, kH), 42);
    auto lit = [&](int px, int py) { return f.at(px, py)[0] > 150; };
    EXPECT_TRUE(lit(x + 8, y + 20)) << "left bar of the S";
    EXPECT_TRUE(lit(x + 42 * 4 + 8, y + 20)) << "left bar of the E";
    EXPECT_FALSE(lit(x + 2, y + 20));
    EXPECT_FALSE(lit(x + 42 * 5 + 8, y + 20)) << "five glyphs";
    // The logo at (-5, -53), 163 wide; the launch button at (942, 376), 76 wide; its picture is
    // brighter in red on its left half, shown on the right.
    EXPECT_EQ(sbLaunch.x, 942);
    EXPECT_EQ(sbLaunch.y, 376);
    EXPECT_EQ(sbLaunch.side, 76);
    const uint8_t* launchLeft = f.at(sbLaunch.x + 15, sbLaunch.y + 38);
    const uint8_t* launchRight = f.at(sbLaunch.x + 60, sbLaunch.y + 38);
    EXPECT_GT(launchRight[0], launchLeft[0] + 100) << "mirrored left to right";
    EXPECT_GT(f.lum(80, 50), 100) << "logo";
}

TEST_P(Shots, FadeOutDarkensEverything)
{
    BusyBoard();
    Frame full = DrawFrame(kW, kH);
    t.state = GS_FADE_OUT;
    sbMaster.rgba[3] = 0.5f;
    Frame half = Shot("fade");
    const Pixel p = Project(4.5f, 4.5f, 0);
    EXPECT_NEAR(half.lum(p.x, p.y), full.lum(p.x, p.y) / 2, 6);
}

TEST_P(Shots, TheCursorFieldIsHighlightedAndNoOtherChanges)
{
    BusyBoard();
    delta = 0;  // nothing moves between the pictures, the preview balls included
    // The first frame lights the balls with the start-up's light, every later one with the
    // light the table leaves for them.
    DrawFrame(kW, kH);
    const Frame before = DrawFrame(kW, kH);
    // Points of the frame that no ball hides from the camera, as fractions of the field.
    struct {
        const char* name;
        int row, col;
        float frame[2][2];
    } cases[] = {
        {"cursor_free_field", 4, 4, {{0.08f, 0.6f}, {0.5f, 0.92f}}},  // the left side, the far edge
        {"cursor_under_ball", 4, 6, {{0.5f, 0.08f}, {0.04f, 0.1f}}},  // the near edge and its corner
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        cursorField = c.row * 9 + c.col;
        cursorShown = true;
        const Frame f = Shot(c.name);
        cursorShown = false;
        for (const auto& at : c.frame) {
            const Pixel p = Project(c.row + at[0], c.col + at[1], 0);
            EXPECT_GT(f.lum(p.x, p.y), before.lum(p.x, p.y) + 300) << at[0] << ", " << at[1];
        }
        if (game.board[c.row][c.col] != EMPTY) {
            const Pixel top = Project(c.row + 0.5f, c.col + 0.5f, 1.0f);
            EXPECT_EQ(f.lum(top.x, top.y), before.lum(top.x, top.y)) << "the ball keeps its look";
        } else {
            const Pixel middle = Project(c.row + 0.5f, c.col + 0.5f, 0);
            EXPECT_GT(f.lum(middle.x, middle.y), before.lum(middle.x, middle.y) + 15) << "the field is lit";
        }
        // Outside the field's box on the screen not one pixel changes.
        int x0 = kW, y0 = kH, x1 = 0, y1 = 0;
        for (int corner = 0; corner < 4; corner++) {
            const Pixel p = Project(c.row + corner % 2, c.col + corner / 2, 0);
            x0 = std::min(x0, p.x - 2);
            x1 = std::max(x1, p.x + 2);
            y0 = std::min(y0, p.y - 2);
            y1 = std::max(y1, p.y + 2);
        }
        int changed = 0;
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++)
                if ((x < x0 || x > x1 || y < y0 || y > y1) && f.lum(x, y) != before.lum(x, y)) changed++;
        EXPECT_EQ(changed, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Render, Shots, ::testing::Combine(::testing::Bool(), ::testing::Bool()),
                         [](const ::testing::TestParamInfo<ShotParam>& i) {
                             std::string n = std::get<0>(i.param) ? "Bump" : "Plain";
                             return n + (std::get<1>(i.param) ? "GamePictures" : "TestPictures");
                         });

}  // namespace
