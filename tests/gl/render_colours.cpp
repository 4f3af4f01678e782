// render_colours.cpp -- telling the balls apart, measured in the game's own frame: each of the
// eight ball kinds on the real table at the start view, drawn by the game's Init, lights and
// DrawBall with the generated pictures; the mean colour of each ball's visible pixels and of the
// empty field in front of it in CIELAB, and the CIEDE2000 distances between them. The table of
// distances is printed and kept beside the picture of the eight balls in <build>/shots/.
#include <gtest/gtest.h>

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/Globals.h"
#include "effects/Explosion.h"
#include "gl/render_support.h"
#include "render/Draw.h"
#include "play/Scene.h"
#include "rules/Table.h"
#include "play/Turn.h"
#include "support/Boards.h"
#include "support/Colour.h"

namespace {

using colour::Lab;
using colour::Vision;

const int kW = 1024, kH = 768;
const COLORS kKinds[8] = {ORANGE, GREEN, BLUE, YELLOW, PEACH, PURPLE, WHITE, JOKER};
const char* const kNames[8] = {"ORANGE", "GREEN", "BLUE", "YELLOW", "PEACH", "PURPLE", "WHITE", "JOKER"};
const Vision kVisions[4] = {Vision::Normal, Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia};

// The balls stand in the middle column, rows 0 to 7; the empty field in front of each (one
// column nearer the camera) is the table it is seen against.
const int kBallCol = 4, kTableCol = 3;

// Two balls whose lightness patterns differ by less than this (L*, root mean square) do not
// read apart by their pattern alone.
const double kPatternFloor = 8.0;

struct Cell {
    int row, col;
};

// Which object each pixel of the frame shows: 1 + i for the ball on balls[i], 101 + i for the
// field fields[i], 0 for anything else. Drawn with the frame's own camera and the game's ball
// list, flat and unlit; the back buffer is left to the next frame.
std::vector<int> ObjectMask(const std::vector<Cell>& balls, const std::vector<Cell>& fields)
{
    glPushAttrib(GL_ALL_ATTRIB_BITS);
    glMatrixMode(GL_MODELVIEW);
    glPushMatrix();
    glLoadMatrixf(gameStartMatrix);  // the start view: the table is not turned
    glDisable(GL_LIGHTING);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
    glClearColor(0, 0, 0, 0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    for (size_t i = 0; i < fields.size(); i++) {
        const int row = fields[i].row, col = fields[i].col;
        glColor3ub((GLubyte)(101 + i), 0, 0);
        glBegin(GL_TRIANGLE_STRIP);
        glVertex3i(row + 1, col + 1, 0);
        glVertex3i(row, col + 1, 0);
        glVertex3i(row + 1, col, 0);
        glVertex3i(row, col, 0);
        glEnd();
    }
    for (size_t i = 0; i < balls.size(); i++) {
        glColor3ub((GLubyte)(1 + i), 0, 0);
        glPushMatrix();
        glTranslatef(balls[i].row + 0.5f, balls[i].col + 0.5f, 0.5f);
        glCallList(dlID);
        glPopMatrix();
    }
    Frame ids = ReadFrame(kW, kH);
    glPopMatrix();
    glPopAttrib();
    std::vector<int> mask(size_t(kW) * kH, 0);
    // A pixel counts only where its four neighbours show the same object: the edges of a
    // ball mix with what lies behind it.
    for (int y = 1; y + 1 < kH; y++)
        for (int x = 1; x + 1 < kW; x++) {
            const int id = ids.at(x, y)[0];
            if (id == ids.at(x - 1, y)[0] && id == ids.at(x + 1, y)[0] && id == ids.at(x, y - 1)[0] &&
                id == ids.at(x, y + 1)[0])
                mask[size_t(y) * kW + x] = id;
        }
    return mask;
}

struct LabSum {
    double L = 0, a = 0, b = 0;
    long n = 0;
    void Add(const Lab& c)
    {
        L += c.L;
        a += c.a;
        b += c.b;
        n++;
    }
    Lab Mean() const { return n ? Lab{L / n, a / n, b / n} : Lab{}; }
};

// Mean colours of the eight kinds and of the table, as each vision sees them.
struct Means {
    Lab ball[4][8];
    Lab table[4];
    long ballPixels[8] = {};
};

// The part of the frame that shows the balls of the row, with a margin of table around it.
Frame RowPicture(const Frame& f, const std::vector<int>& mask)
{
    int x0 = kW, y0 = kH, x1 = 0, y1 = 0;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            if (mask[size_t(y) * kW + x] >= 1 && mask[size_t(y) * kW + x] <= 8) {
                x0 = std::min(x0, x);
                y0 = std::min(y0, y);
                x1 = std::max(x1, x);
                y1 = std::max(y1, y);
            }
    if (x0 > x1) return f;
    x0 = std::max(0, x0 - 20);
    y0 = std::max(0, y0 - 20);
    x1 = std::min(kW - 1, x1 + 20);
    y1 = std::min(kH - 1, y1 + 20);
    Frame out;
    out.width = x1 - x0 + 1;
    out.height = y1 - y0 + 1;
    for (int y = y0; y <= y1; y++) out.rgb.insert(out.rgb.end(), f.at(x0, y), f.at(x1, y) + 3);
    return out;
}

// A picture of the tests' data folder, copied beside the test's own pictures.
void KeepBeside(const std::string& dataName, const std::string& shotName)
{
    std::ifstream in(std::string(QUILL_SOURCE_DIR) + "/tests/gl/data/" + dataName, std::ios::binary);
    std::ofstream out(ShotPath(shotName), std::ios::binary);
    out << in.rdbuf();
}

void PlaceRow(int shiftKinds)
{
    for (int row = 0; row < 9; row++) game.board[row][kBallCol] = EMPTY;
    for (int row = 0; row < 8; row++) game.board[row][kBallCol] = kKinds[(row + shiftKinds) % 8];
}

// Eight frames: every kind once on every row, so that where the light falls on the table
// counts alike for all of them. The first frame, the kinds in their order, is kept as a picture.
Means MeasureRow(const std::string& shotName)
{
    LabSum ball[4][8], table[4];
    Means m;
    std::vector<Cell> balls, fields;
    for (int row = 0; row < 8; row++) {
        balls.push_back({row, kBallCol});
        fields.push_back({row, kTableCol});
    }
    for (int shiftKinds = 0; shiftKinds < 8; shiftKinds++) {
        PlaceRow(shiftKinds);
        Frame f = DrawFrame(kW, kH);
        std::vector<int> mask = ObjectMask(balls, fields);
        if (shiftKinds == 0) {
            EXPECT_TRUE(WritePng(RowPicture(f, mask), ShotPath(shotName)));
        }
        for (int y = 0; y < kH; y++)
            for (int x = 0; x < kW; x++) {
                const int id = mask[size_t(y) * kW + x];
                if (id == 0) continue;
                const colour::Linear seen = colour::FromSrgb8(f.at(x, y));
                for (int v = 0; v < 4; v++) {
                    const Lab lab = colour::ToLab(colour::Simulate(kVisions[v], seen));
                    if (id >= 1 && id <= 8) {
                        ball[v][(id - 1 + shiftKinds) % 8].Add(lab);
                    } else if (id >= 101 && id <= 108) {
                        table[v].Add(lab);
                    }
                }
            }
    }
    for (int v = 0; v < 4; v++) {
        for (int k = 0; k < 8; k++) m.ball[v][k] = ball[v][k].Mean();
        m.table[v] = table[v].Mean();
    }
    for (int k = 0; k < 8; k++) m.ballPixels[k] = ball[0][k].n;
    return m;
}

// The table of distances: every pair of kinds, and each kind against the table.
// A table of the distances between every two kinds (the upper half), with a last column of
// each kind's distance to something else when `last` is given.
std::string PairTable(const std::string& title, const double d[8][8], const double* last = nullptr,
                      const char* lastName = "")
{
    std::string s = title + "\n";
    char buf[64];
    std::snprintf(buf, sizeof buf, "%-7s", "");
    s += buf;
    for (int k = 0; k < 8; k++) {
        std::snprintf(buf, sizeof buf, "%7s", kNames[k]);
        s += buf;
    }
    s += std::string(last ? "  " : "") + (last ? lastName : "") + "\n";
    for (int i = 0; i < 8; i++) {
        std::snprintf(buf, sizeof buf, "%-7s", kNames[i]);
        s += buf;
        for (int j = 0; j < 8; j++) {
            if (j <= i)
                std::snprintf(buf, sizeof buf, "%7s", "");
            else
                std::snprintf(buf, sizeof buf, "%7.1f", d[i][j]);
            s += buf;
        }
        if (last) {
            std::snprintf(buf, sizeof buf, "%7.1f", last[i]);
            s += buf;
        }
        s += "\n";
    }
    return s;
}

// The CIEDE2000 table of the mean colours as a vision sees them, and the colours themselves.
std::string DistanceTable(const Means& m, int v)
{
    double d[8][8], table[8];
    for (int i = 0; i < 8; i++) {
        table[i] = colour::DeltaE2000(m.ball[v][i], m.table[v]);
        for (int j = 0; j < 8; j++) d[i][j] = colour::DeltaE2000(m.ball[v][i], m.ball[v][j]);
    }
    std::string s = PairTable(std::string("CIEDE2000 (") + colour::VisionName(kVisions[v]) + ")", d, table, "TABLE");
    char buf[160];
    s += "mean L* a* b*:";
    for (int k = 0; k < 8; k++) {
        std::snprintf(buf, sizeof buf, " %s (%.0f %.0f %.0f)", kNames[k], m.ball[v][k].L, m.ball[v][k].a,
                      m.ball[v][k].b);
        s += buf;
    }
    std::snprintf(buf, sizeof buf, " TABLE (%.0f %.0f %.0f)\n", m.table[v].L, m.table[v].a, m.table[v].b);
    s += buf;
    return s;
}

void Keep(const std::string& text, const std::string& name)
{
    std::printf("%s", text.c_str());
    std::string path = ShotPath(name);
    path.replace(path.size() - 4, 4, ".txt");
    if (FILE* f = std::fopen(path.c_str(), "w")) {
        std::fputs(text.c_str(), f);
        std::fclose(f);
    }
}

class Colours : public ::testing::TestWithParam<bool> {
protected:
    void SetUp() override
    {
        struct stat st;
        const std::string tex = std::string(QUILL_GAME_DIR) + "/Tex/ball.bmp";
        if (stat(tex.c_str(), &st) != 0) GTEST_SKIP() << "no generated pictures in " << QUILL_GAME_DIR;
        ASSERT_TRUE(SetupScene(kW, kH, GetParam(), TextureSet::GameFolder));
        ResetSituation();
    }
    void TearDown() override { TearDownScene(); }
    std::string Name(const char* base) const { return std::string(base) + (GetParam() ? "_bump" : "_plain"); }
};

TEST_P(Colours, EveryBallReadsApartFromTheOthersAndFromTheTable)
{
    const Means m = MeasureRow(Name("colours_row"));
    for (int k = 0; k < 8; k++) ASSERT_GT(m.ballPixels[k], 8 * 400) << kNames[k] << " is hardly seen";
    Keep(DistanceTable(m, 0), Name("colours_row"));
    KeepBeside(Name("colours_row_before") + ".png", Name("colours_row_before"));

    for (int i = 0; i < 8; i++) {
        EXPECT_GE(colour::DeltaE2000(m.ball[0][i], m.table[0]), 25.0) << kNames[i] << " against the table";
        for (int j = i + 1; j < 8; j++) {
            double floor = 20.0;
            if (kKinds[i] == ORANGE && kKinds[j] == PEACH) floor = 12.0;  // one picture, tints 17.5 apart
            if (kKinds[j] == JOKER) floor = 15.0;
            EXPECT_GE(colour::DeltaE2000(m.ball[0][i], m.ball[0][j]), floor) << kNames[i] << " against " << kNames[j];
        }
    }
}

// ---- the symbol mode: each kind told apart by the luminance of its symbol ---------------

// The lightness (L*) of the pixels of one ball, as a vision sees them.
std::vector<double> Lightness(const Frame& f, const std::vector<int>& mask, Vision v)
{
    std::vector<double> out;
    for (int y = 0; y < kH; y++)
        for (int x = 0; x < kW; x++)
            if (mask[size_t(y) * kW + x] == 1)
                out.push_back(colour::ToLab(colour::Simulate(v, colour::FromSrgb8(f.at(x, y)))).L);
    return out;
}

// How far two balls on the same place differ in the pattern of their lightness, whatever their
// mean lightness: the root mean square of the difference of the two patterns, each taken from
// its own mean, in L* units.
double PatternDistance(const std::vector<double>& a, const std::vector<double>& b)
{
    double ma = 0, mb = 0;
    for (size_t i = 0; i < a.size(); i++) {
        ma += a[i];
        mb += b[i];
    }
    ma /= double(a.size());
    mb /= double(b.size());
    double s = 0;
    for (size_t i = 0; i < a.size(); i++) s += ((a[i] - ma) - (b[i] - mb)) * ((a[i] - ma) - (b[i] - mb));
    return std::sqrt(s / double(a.size()));
}

// The smallest pattern distance between two kinds, each drawn alone on the same field, for
// each vision; the table of all pairs is kept.
struct Patterns {
    double d[4][8][8];
};
Patterns MeasurePatterns(Cell at)
{
    std::vector<double> light[8][4];
    for (int k = 0; k < 8; k++) {
        for (int i = 0; i < 81; i++) (&game.board[0][0])[i] = EMPTY;
        game.board[at.row][at.col] = kKinds[k];
        Frame f = DrawFrame(kW, kH);
        std::vector<int> mask = ObjectMask({at}, {});
        for (int v = 0; v < 4; v++) light[k][v] = Lightness(f, mask, kVisions[v]);
    }
    Patterns p{};
    for (int v = 0; v < 4; v++)
        for (int i = 0; i < 8; i++)
            for (int j = 0; j < 8; j++) p.d[v][i][j] = PatternDistance(light[i][v], light[j][v]);
    return p;
}

std::string PatternTable(const Patterns& p, const char* where)
{
    std::string s;
    for (int v = 0; v < 4; v++)
        s += PairTable(std::string("lightness pattern distance, L* (") + where + ", " +
                           colour::VisionName(kVisions[v]) + ")",
                       p.d[v]);
    return s;
}

// The fields the patterns are measured on: the middle of the board and the far row.
const Cell kNearField = {4, 3}, kFarField = {4, 8};

TEST_P(Colours, InSymbolModeEveryKindHasALightnessPatternOfItsOwnForEveryVision)
{
    symbolMode = true;
    std::string text;
    for (Cell at : {kNearField, kFarField}) {
        const char* where = at.col == kFarField.col ? "far row" : "middle";
        const Patterns p = MeasurePatterns(at);
        text += PatternTable(p, where);
        for (int v = 0; v < 4; v++)
            for (int i = 0; i < 8; i++)
                for (int j = i + 1; j < 8; j++)
                    EXPECT_GE(p.d[v][i][j], kPatternFloor) << kNames[i] << " against " << kNames[j] << " in the "
                                                           << where << ", " << colour::VisionName(kVisions[v]);
    }
    Keep(text, Name("symbols_patterns"));
    // The eight symbol balls in a row, and their colours as each vision sees them.
    const Means m = MeasureRow(Name("symbols_row"));
    std::string tables;
    for (int v = 0; v < 4; v++) tables += DistanceTable(m, v);
    Keep(tables, Name("symbols_row"));
}

// The same measure tells the kinds that share a picture apart only by their colour: without the
// symbols, a dichromat sees ORANGE, YELLOW and PEACH with one pattern of lightness.
TEST_P(Colours, WithoutTheSymbolsTheSharedPictureHasOnePattern)
{
    const Patterns p = MeasurePatterns(kNearField);
    Keep(PatternTable(p, "middle, colours"), Name("colours_patterns"));
    EXPECT_LT(p.d[1][0][4], kPatternFloor) << "ORANGE against PEACH, protanopia";
    EXPECT_LT(p.d[2][3][4], kPatternFloor) << "YELLOW against PEACH, deuteranopia";
}

// ---- every ball follows the mode: the preview, the aimed ball, the flying ball ------------

struct Pixel {
    int x, y;
};
Pixel Project(float x, float y, float z)
{
    Pixel p;
    TablePointPixel(x, y, z, &p.x, &p.y);
    return p;
}

// The mean difference, per pixel and channel, of two frames over the box x0..x1, y0..y1.
double Change(const Frame& a, const Frame& b, int x0, int y0, int x1, int y1)
{
    double sum = 0;
    long n = 0;
    for (int y = std::max(0, y0); y <= std::min(kH - 1, y1); y++)
        for (int x = std::max(0, x0); x <= std::min(kW - 1, x1); x++)
            for (int c = 0; c < 3; c++, n++) sum += std::abs(a.at(x, y)[c] - b.at(x, y)[c]);
    return n ? sum / double(n) : 0;
}
double Change(const Frame& a, const Frame& b, Pixel p, int r)
{
    return Change(a, b, p.x - r, p.y - r, p.x + r, p.y + r);
}

// The same situation in both modes, from the same start (the effects seed their own random
// numbers), after the same frames.
template <class Situation> void BothModes(Situation situation, int frames, Frame* colours, Frame* symbols)
{
    for (bool on : {false, true}) {
        ResetSituation();
        symbolMode = on;
        situation();
        for (int i = 0; i + 1 < frames; i++) RenderScene();
        *(on ? symbols : colours) = DrawFrame(kW, kH);
    }
}

TEST_P(Colours, ThePreviewTheAimedBallAndTheFlyingBallShowTheSymbols)
{
    // The "INCOMING" preview stands right of the board, below the middle of the window.
    const int previewX0 = kW * 78 / 100, previewY0 = kH * 70 / 100, previewY1 = kH * 84 / 100;
    const Pixel bareTable = Project(4.5f, 1.5f, 0);

    Frame colours, symbols;
    BothModes(
        [] {
            game.board[4][6] = ORANGE;
            t.state = GS_AIMING;
            t.curRow = 4;
            t.curCol = 6;
            const float flame[4] = {1, 0, 0, 1};
            fire[0].Init(EM_BURN, 4, 6, GL_LIGHT1, flame, ORANGE);
        },
        20, &colours, &symbols);
    EXPECT_TRUE(WritePng(symbols, ShotPath(Name("symbols_burn"))));
    EXPECT_GT(Change(colours, symbols, Project(4.5f, 6.5f, 0.95f), 5), 20) << "the aimed ball";
    EXPECT_GT(Change(colours, symbols, previewX0, previewY0, kW - 1, previewY1), 4) << "the preview";
    EXPECT_LT(Change(colours, symbols, bareTable, 10), 0.5) << "the bare table";

    BothModes(
        [] {
            game.board[1][1] = PURPLE;
            StartFlight(1, 1, 7, 3);
        },
        6, &colours, &symbols);
    EXPECT_TRUE(WritePng(symbols, ShotPath(Name("symbols_flight"))));
    // Drawn at the flight parameter of the last frame, before the frame moved it on.
    float frame[16];
    FlightFrame(r.angle - 0.1f * delta, frame);
    const Pixel flying = Project(frame[12], frame[13], frame[14]);
    EXPECT_GT(Change(colours, symbols, flying, 6), 10) << "the flying ball";
}

// A board in the middle of a game: every kind several times, lines under way, gaps.
const char* const kMidGame[9] = {
    "14.2.37.5", "2.6.41.J3", ".35.72.16", "7.1.53.4.", "46.2..715", ".3.76.2.4", "5.14.36.7", "62.5J.1.3", ".7.3.45.2",
};

TEST_P(Colours, MidGameBoardIsKeptAsAPictureInBothModes)
{
    SetBoard(game.board, kMidGame);
    EXPECT_TRUE(WritePng(DrawFrame(kW, kH), ShotPath(Name("board_midgame"))));
    symbolMode = true;
    EXPECT_TRUE(WritePng(DrawFrame(kW, kH), ShotPath(Name("board_midgame_symbols"))));
    KeepBeside(Name("board_midgame_before") + ".png", Name("board_midgame_before"));
}

INSTANTIATE_TEST_SUITE_P(Render, Colours, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& i) { return i.param ? "Bump" : "Plain"; });

// The colour science itself, against the published worked pairs of CIEDE2000.
TEST(ColourScience, DeltaE2000MatchesThePublishedPairs)
{
    struct Pair {
        Lab x, y;
        double dE;
    };
    const Pair pairs[] = {
        {{50, 2.6772, -79.7751}, {50, 0, -82.7485}, 2.0425},
        {{50, -1.3802, -84.2814}, {50, 0, -82.7485}, 1.0000},
        {{50, 0, 0}, {50, -1, 2}, 2.3669},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0009}, 7.1792},
        {{50, 2.49, -0.001}, {50, -2.49, 0.0011}, 7.2195},
        {{50, -0.001, 2.49}, {50, 0.0009, -2.49}, 4.8045},
        {{50, -0.001, 2.49}, {50, 0.0011, -2.49}, 4.7461},
        {{50, 2.5, 0}, {73, 25, -18}, 27.1492},
        {{50, 2.5, 0}, {61, -5, 29}, 22.8977},
        {{50, 2.5, 0}, {56, -27, -3}, 31.9030},
        {{50, 2.5, 0}, {58, 24, 15}, 19.4535},
        {{60.2574, -34.0099, 36.2677}, {60.4626, -34.1751, 39.4387}, 1.2644},
        {{22.7233, 20.0904, -46.6940}, {23.0331, 14.9730, -42.5619}, 2.0373},
        {{90.9257, -0.5406, -0.9208}, {88.6381, -0.8985, -0.7239}, 1.5381},
        {{2.0776, 0.0795, -1.1350}, {0.9033, -0.0636, -0.5514}, 0.9082},
    };
    for (const Pair& p : pairs) {
        EXPECT_NEAR(colour::DeltaE2000(p.x, p.y), p.dE, 1e-4) << p.x.L << " " << p.x.a << " " << p.x.b;
        EXPECT_NEAR(colour::DeltaE2000(p.y, p.x), p.dE, 1e-4) << "symmetric";
    }
}

TEST(ColourScience, LabOfTheSrgbPrimariesAndTheDichromaciesKeepGreys)
{
    const unsigned char white[3] = {255, 255, 255}, red[3] = {255, 0, 0}, blue[3] = {0, 0, 255};
    const Lab w = colour::ToLab(colour::FromSrgb8(white));
    EXPECT_NEAR(w.L, 100, 0.01);
    EXPECT_NEAR(w.a, 0, 0.01);
    EXPECT_NEAR(w.b, 0, 0.01);
    const Lab r = colour::ToLab(colour::FromSrgb8(red));
    EXPECT_NEAR(r.L, 53.24, 0.05);
    EXPECT_NEAR(r.a, 80.09, 0.05);
    EXPECT_NEAR(r.b, 67.20, 0.05);
    const Lab b = colour::ToLab(colour::FromSrgb8(blue));
    EXPECT_NEAR(b.L, 32.30, 0.05);
    EXPECT_NEAR(b.b, -107.86, 0.05);
    // Each simulation keeps a grey grey (its rows sum to one) and folds red onto green for the
    // red-green dichromacies, blue onto green-grey for tritanopia.
    for (Vision v : {Vision::Protanopia, Vision::Deuteranopia, Vision::Tritanopia}) {
        SCOPED_TRACE(colour::VisionName(v));
        const colour::Linear g = colour::Simulate(v, {0.5, 0.5, 0.5});
        EXPECT_NEAR(g.r, 0.5, 1e-3);
        EXPECT_NEAR(g.g, 0.5, 1e-3);
        EXPECT_NEAR(g.b, 0.5, 1e-3);
    }
    const unsigned char green[3] = {0, 160, 0}, orange[3] = {230, 120, 0};
    auto seen = [](Vision v, const unsigned char* p) {
        return colour::ToLab(colour::Simulate(v, colour::FromSrgb8(p)));
    };
    EXPECT_LT(colour::DeltaE2000(seen(Vision::Deuteranopia, green), seen(Vision::Deuteranopia, orange)),
              0.5 * colour::DeltaE2000(seen(Vision::Normal, green), seen(Vision::Normal, orange)));
}

}  // namespace
