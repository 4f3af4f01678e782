// render_shapes.cpp -- the overlay and the table in windows of every shape, from 4:3 to 21:9 and
// portrait: every screen bitmap, text and the preview lies whole inside the window and apart from
// every other, the table at the start view lies whole inside the window under no label or button,
// "INCOMING" stands clear of its balls and the launch count beside its button as at 4:3; the
// game-over banner stands over the board clear of them, the high-score table inside the window;
// each label's, the banner's and the table's longest translation likewise. Each shape's frames are
// kept in <build>/shots/shapes_*.png.
#include <gtest/gtest.h>

#include <GL/gl.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <sys/stat.h>
#include <vector>

#include "core/Files.h"
#include "core/Globals.h"
#include "effects/Overlay.h"
#include "gl/game_start.h"
#include "gl/render_support.h"
#include "play/GameOver.h"
#include "render/Draw.h"
#include "render/Picking.h"
#include "render/HiScoreLayout.h"
#include "render/OverlayLayout.h"
#include "rules/Game.h"
#include "rules/GameEnd.h"
#include "support/Catalogues.h"
#include "support/XServer.h"

namespace {

struct Shape {
    int w, h;
};
// 4:3, 5:4, 16:9, 21:9, a band wider still, portrait, a phone's portrait, and 1280 x 1000.
const Shape kShapes[] = {{640, 480},  {1024, 768}, {1280, 1024}, {1920, 1080}, {2560, 1080},
                         {1270, 480}, {700, 1000}, {1080, 1920}, {1280, 1000}};

// A named rectangle of the window; the pieces of the overlay and the preview. A label's longest
// translation is named "<English>: <translation>", its English words by themselves.
struct Piece {
    std::string name;
    LayoutRect r;
};

// The label a piece is of: its English words.
std::string LabelOf(const std::string& name) { return name.substr(0, name.find(':')); }

bool Apart(const LayoutRect& a, const LayoutRect& b)
{
    return a.Right() <= b.x || b.Right() <= a.x || a.Bottom() <= b.y || b.Bottom() <= a.y;
}

bool Inside(const LayoutRect& r, int W, int H) { return r.x >= 0 && r.y >= 0 && r.Right() <= W && r.Bottom() <= H; }

std::string Text(const LayoutRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.w) + " x " +
           std::to_string(r.h);
}

// The bounding box of the lit pixels of a frame (brighter than `threshold`); w 0 when none is.
LayoutRect LitBox(const Frame& f, int threshold = 24)
{
    int x0 = f.width, y0 = f.height, x1 = -1, y1 = -1;
    for (int y = 0; y < f.height; y++)
        for (int x = 0; x < f.width; x++)
            if (f.lum(x, y) > threshold) {
                x0 = std::min(x0, x);
                x1 = std::max(x1, x);
                y0 = std::min(y0, y);
                y1 = std::max(y1, y);
            }
    if (x1 < 0) return {0, 0, 0, 0};
    return {x0, y0, x1 - x0 + 1, y1 - y0 + 1};
}

class WindowShapes : public ::testing::TestWithParam<Shape> {
protected:
    // A virtual X server larger than every shape: SDL's offscreen display is 1024 x 768, and a
    // window is cut to the display.
    static void SetUpTestSuite() { server = new xtest::ScopedXvfb({}, "2600x2000x24"); }
    static void TearDownTestSuite()
    {
        delete server;
        server = nullptr;
    }
    void SetUp() override
    {
        struct stat st;
        if (stat((std::string(QUILL_GAME_DIR) + "/" + kTextureFiles[TEX_LOGO]).c_str(), &st) != 0)
            GTEST_SKIP() << "no generated pictures in " << QUILL_GAME_DIR;
        ASSERT_TRUE(server && server->ok()) << "Xvfb did not start";
        // The game's own start-up in a window of the shape, its frames left in the back buffer.
        ASSERT_NE(StartGame(W(), H(), false, "x11", false), nullptr);
        ASSERT_EQ(g_rRect.right, W());
        ASSERT_EQ(g_rRect.bottom, H());
        ResetSituation();
        game.score = 123456;  // a score of six digits
    }
    void TearDown() override { EndGame(); }
    static xtest::ScopedXvfb* server;
    int W() const { return GetParam().w; }
    int H() const { return GetParam().h; }
    std::string Name() const { return std::to_string(W()) + "x" + std::to_string(H()); }

    void Black()
    {
        glClearColor(0, 0, 0, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    }

    // What a screen bitmap shows: its picture drawn alone over black, the part the player sees
    // (a picture's transparent margin is no part of it).
    LayoutRect Shown(ScreenBitmap& b)
    {
        Black();
        glBlendFunc(GL_SRC_ALPHA, GL_ONE);
        b.Display();
        return LitBox(ReadFrame(W(), H()));
    }

    // Every piece of the standing overlay and the preview, by name.
    std::vector<Piece> Pieces()
    {
        std::vector<Piece> pieces;
        struct {
            const char* name;
            ScreenBitmap& b;
        } bitmaps[] = {{"logo", sbLogo},   {"high scores", sbHiScore}, {"new game", sbNewGame}, {"close", sbGameOver},
                       {"sound", sbSound}, {"music", sbMusic},         {"undo", sbUndo},        {"launch", sbLaunch}};
        for (auto& b : bitmaps) pieces.push_back({b.name, Shown(b.b)});
        // The texts where the overlay draws them: their glyphs' cells.
        auto text = [&](const char* name, int x, const OverlayText& t, int glyphs) {
            const int size = OverlayTextSize(t, W(), H());
            pieces.push_back({name, {x, OverlayTextY(t, W(), H()), glyphs * size, size}});
        };
        auto label = [&](const OverlayText& t) {
            const int n = (int)std::strlen(t.text);
            text(t.text, FittedTextX(t, n, W(), H()), t, n);
        };
        // The longest translation of a label where the overlay draws it, at its fitted size.
        auto translated = [&](const OverlayText& t) {
            if (!xtest::CataloguesBuilt()) return;
            const std::string words = xtest::LongestTranslation(t.text);
            const int n = GlyphCount(words.c_str());
            const PlacedText p =
                &t == &kLaunchLabel ? PlaceLaunchLabel(n, W(), H(), sbLaunch.x) : PlaceLabel(t, n, W(), H());
            pieces.push_back({std::string(t.text) + ": " + words, {p.x, p.y, n * p.size, p.size}});
        };
        label(kScoreLabel);
        translated(kScoreLabel);
        text("the score", ScoreTextX(W(), H(), OverlayTextSize(kScoreDigits, W(), H()), 6), kScoreDigits, 6);
        label(kIncomingLabel);
        translated(kIncomingLabel);
        text("LAUNCH", LaunchLabelX(W(), H(), sbLaunch.x), kLaunchLabel, 6);
        translated(kLaunchLabel);
        text("the launches left", FittedTextX(kLaunchCount, 1, W(), H()), kLaunchCount, 1);
        for (const OverlayText& hover : kHoverLabels) {
            label(hover);
            translated(hover);
        }
        // The preview's balls at every turn of their rocking.
        LayoutRect preview{0, 0, 0, 0};
        const COLORS next[3] = {WHITE, WHITE, WHITE};
        for (float phase : {0.0f, 1.0f, 2.0f, 3.0f}) {
            Black();
            DrawNext(next, phase, 1.0f);
            const LayoutRect r = LitBox(ReadFrame(W(), H()), 3);
            if (preview.w == 0) preview = r;
            const int right = std::max(preview.Right(), r.Right()), bottom = std::max(preview.Bottom(), r.Bottom());
            preview.x = std::min(preview.x, r.x);
            preview.y = std::min(preview.y, r.y);
            preview.w = right - preview.x;
            preview.h = bottom - preview.y;
        }
        pieces.push_back({"the preview", preview});
        return pieces;
    }

    // The table alone at the start view, over black.
    Frame Table()
    {
        Black();
        glMatrixMode(GL_MODELVIEW);
        glLoadMatrixf(gameStartMatrix);
        DrawTableUnderTheEffects();
        return ReadFrame(W(), H());
    }
};

TEST_P(WindowShapes, EveryPieceIsInsideApartAndClearOfTheTable)
{
    // The frame as the player sees it, kept to look at.
    game.board[1][2] = ORANGE;
    game.board[4][4] = BLUE;
    game.board[7][6] = JOKER;
    game.board[8][8] = GREEN;
    game.board[0][0] = WHITE;
    Frame shot = DrawFrame(W(), H());
    EXPECT_TRUE(WritePng(shot, ShotPath("shapes_" + Name())));

    const std::vector<Piece> pieces = Pieces();
    for (const Piece& p : pieces) {
        EXPECT_GT(p.r.w, 0) << p.name << " is not drawn";
        EXPECT_TRUE(Inside(p.r, W(), H())) << p.name << " leaves the window: " << Text(p.r);
    }
    // Apart, but for the launch count, which is the launch button's badge at its lower corner.
    for (size_t i = 0; i < pieces.size(); i++)
        for (size_t k = i + 1; k < pieces.size(); k++) {
            const bool badge = pieces[i].name == "launch" && pieces[k].name == "the launches left";
            // The hover labels show one at a time, a label in one language at a time.
            auto hover = [](const std::string& name) {
                for (const OverlayText& h : kHoverLabels)
                    if (LabelOf(name) == h.text) return true;
                return false;
            };
            const bool oneLabel = LabelOf(pieces[i].name) == LabelOf(pieces[k].name);
            if (badge || oneLabel || (hover(pieces[i].name) && hover(pieces[k].name))) continue;
            EXPECT_TRUE(Apart(pieces[i].r, pieces[k].r)) << pieces[i].name << " " << Text(pieces[i].r) << " and "
                                                         << pieces[k].name << " " << Text(pieces[k].r) << " overlap";
        }

    // The table: its corners inside the window, none of its pixels under a piece.
    const Frame table = Table();
    const LayoutRect outline = LitBox(table);
    ASSERT_GT(outline.w, 0) << "no table drawn";
    EXPECT_TRUE(outline.x > 0 && outline.y > 0 && outline.Right() < W() && outline.Bottom() < H())
        << "the table is cut by the window's edge: " << Text(outline);
    for (const auto& corner : {std::pair{0.0f, 0.0f}, {9.0f, 0.0f}, {9.0f, 9.0f}, {0.0f, 9.0f}}) {
        int px = -1, py = -1;
        TablePointPixel(corner.first, corner.second, 0, &px, &py);
        EXPECT_TRUE(px >= 0 && px < W() && py >= 0 && py < H())
            << "the table's corner (" << corner.first << ", " << corner.second << ") at " << px << ", " << py;
    }
    for (const Piece& p : pieces) {
        int under = 0;
        for (int y = std::max(0, p.r.y); y < std::min(H(), p.r.Bottom()); y++)
            for (int x = std::max(0, p.r.x); x < std::min(W(), p.r.Right()); x++)
                if (table.lum(x, y) > 24) under++;
        EXPECT_EQ(under, 0) << "the table runs under " << p.name << " " << Text(p.r);
    }

    // A click finds the field that is drawn under it: the picking pass has the frame's perspective.
    for (const auto& field : {std::pair{0, 0}, {8, 8}, {4, 4}, {0, 8}, {8, 0}}) {
        int px = -1, py = -1;
        TablePointPixel(field.first + 0.5f, field.second + 0.5f, 0, &px, &py);
        const int id = field.first * 9 + field.second;
        if (game.board[field.first][field.second] == EMPTY) {
            EXPECT_EQ(RetrieveObjectID(px, py, RenderScene), id) << "field " << id << " at " << px << ", " << py;
        }
    }

    // The launch count stands where it stands at 4:3, in the button's own measure.
    const Piece* button = nullptr;
    const Piece* count = nullptr;
    for (const Piece& p : pieces) {
        if (p.name == "launch") button = &p;
        if (p.name == "the launches left") count = &p;
    }
    ASSERT_TRUE(button && count);
    const double side = sbLaunch.side;
    EXPECT_NEAR((count->r.x - sbLaunch.x) / side, (983 - 942) / 76.0, 0.03);
    EXPECT_NEAR((count->r.y - sbLaunch.y) / side, (430 - 376) / 76.0, 0.03);
    EXPECT_NEAR(count->r.h / side, 27 / 76.0, 0.03);
}

// The end of a game at every shape: the game-over banner over the board, apart from every piece
// of the overlay, and the high-score table inside the window. Kept in shapes_*_gameover.png and
// shapes_*_table.png.
TEST_P(WindowShapes, TheEndOfAGameStandsOverTheBoardAndTheTableInsideTheWindow)
{
    const std::vector<Piece> pieces = Pieces();
    for (int i = 0; i < 81; i++)
        if (i % 4 != 1) (&game.board[0][0])[i] = (COLORS)(1 + i % 7);
    game.score = 2450;
    t.state = GS_GAME_OVER;
    gameEnd = GE_BOARD_FULL;
    gameOverTime = kGameOverPause;
    gameOverRank = 1;
    EXPECT_TRUE(WritePng(DrawFrame(W(), H()), ShotPath("shapes_" + Name() + "_gameover")));
    const GameOverLayout l = LayOutGameOver(W(), H());
    const auto centred = [&](const char* name, int width, int y, int size) {
        return Piece{name, {l.centreX - width / 2, y, width, size}};
    };
    std::vector<Piece> banner = {centred("GAME OVER", WordsWidth("GAME OVER", l.titleSize), l.titleY, l.titleSize),
                                 centred("its points", DigitCount(game.score) * l.pointsSize, l.pointsY, l.pointsSize),
                                 centred("NEW RECORD", WordsWidth("NEW RECORD", l.rankSize), l.rankY, l.rankSize)};
    if (xtest::CataloguesBuilt()) {
        // The longest title has its own size; the record line is half of it.
        const std::string title = xtest::LongestTranslation("GAME OVER"),
                          record = xtest::LongestTranslation("NEW RECORD");
        const GameOverLayout t = LayOutGameOver(W(), H(), GlyphCount(title.c_str()));
        banner.push_back(centred(title.c_str(), WordsWidth(title.c_str(), t.titleSize), t.titleY, t.titleSize));
        banner.push_back(centred(record.c_str(), WordsWidth(record.c_str(), t.rankSize), t.rankY, t.rankSize));
    }
    for (const Piece& b : banner) {
        EXPECT_TRUE(Inside(b.r, W(), H())) << b.name << " leaves the window: " << Text(b.r);
        for (const Piece& p : pieces)
            EXPECT_TRUE(Apart(b.r, p.r)) << b.name << " " << Text(b.r) << " and " << p.name << " " << Text(p.r);
    }
    t.state = GS_WAIT;
    gameEnd = GE_RUNNING;

    shownTable = {};
    for (int i = 0; i < kHiScoreEntries; i++) HiScoreInsert(shownTable, {123456 - i * 1000, 20261218, 999 - i});
    shownNewest = 0;
    hiScoresShown = true;
    EXPECT_TRUE(WritePng(DrawFrame(W(), H()), ShotPath("shapes_" + Name() + "_table")));
    hiScoresShown = false;
    const HiScoreTableLayout table = LayOutHiScoreTable(W(), H(), 6, 3);
    EXPECT_GE(table.rankRight - 2 * table.size, 0);
    EXPECT_LE(table.turnsRight, W());
    EXPECT_GE(table.titleY, 0);
    EXPECT_LE(table.LineY(kHiScoreEntries - 1) + table.size, H());
}

xtest::ScopedXvfb* WindowShapes::server = nullptr;

INSTANTIATE_TEST_SUITE_P(Shapes, WindowShapes, ::testing::ValuesIn(kShapes),
                         [](const ::testing::TestParamInfo<Shape>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

}  // namespace
