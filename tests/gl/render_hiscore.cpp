// render_hiscore.cpp -- the game-over banner and the high-score table in the game's frame on
// real Mesa: where their lines stand, the hover colour of the newest entry, the players' names and
// the dates, the dark panel that hides the frame under the table, the line that says the table
// could not be written. The pictures go to <build>/shots/hiscore-*.png.
#include <gtest/gtest.h>


#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

#include "core/Globals.h"
#include "core/GlyphSheet.h"
#include "effects/Overlay.h"
#include "gl/render_support.h"
#include "render/HiScoreLayout.h"
#include "play/GameOver.h"
#include "rules/Score.h"

namespace {

struct Size {
    int w, h;
};

class HiScoreView : public ::testing::TestWithParam<Size> {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(SetupScene(W(), H(), false, GeneratedPicturesWhereMade()));
        ResetSituation();
        FillTwoFieldsOfThree();  // so that the darkening shows
        hiScoresShown = false;
        gameEnd = GE_RUNNING;
        gameOverRank = 0;
    }
    void TearDown() override
    {
        hiScoresShown = false;
        TearDownScene();
    }
    int W() const { return GetParam().w; }
    int H() const { return GetParam().h; }
    Frame Shot(const std::string& name)
    {
        Frame f = DrawFrame(W(), H());
        EXPECT_TRUE(WritePng(f, ShotPath("hiscore-" + name + "-" + std::to_string(W()) + "x" + std::to_string(H()))));
        return f;
    }

    // Pixels of the hover colour (yellow: red and green, no blue) and bright ones, in a band of
    // rows [y0, y1) and columns [x0, x1).
    static int Yellow(const Frame& f, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(f.height, y1); y++)
            for (int x = std::max(0, x0); x < std::min(f.width, x1); x++) {
                const uint8_t* p = f.at(x, y);
                n += p[0] > 150 && p[1] > 150 && p[2] < 100;
            }
        return n;
    }
    // The columns [first, last] that hold pixels of the hover colour in the band of rows [y0, y1);
    // false when none does.
    static bool YellowColumns(const Frame& f, int y0, int y1, int* first, int* last)
    {
        *first = f.width;
        *last = -1;
        for (int x = 0; x < f.width; x++)
            if (Yellow(f, x, y0, x + 1, y1) > 0) {
                *first = std::min(*first, x);
                *last = x;
            }
        return *last >= 0;
    }
    static int Bright(const Frame& f, int x0, int y0, int x1, int y1)
    {
        int n = 0;
        for (int y = std::max(0, y0); y < std::min(f.height, y1); y++)
            for (int x = std::max(0, x0); x < std::min(f.width, x1); x++) n += f.lum(x, y) > 450;
        return n;
    }
    // How much darker `shaded` is than `plain`: the median ratio over the pixels that were lit,
    // which the few pixels of text do not move; the pixels of a panel (from (x0, y0) to (x1, y1))
    // are left out.
    static double Darkening(const Frame& plain, const Frame& shaded, int x0 = 0, int y0 = 0, int x1 = 0, int y1 = 0)
    {
        std::vector<double> r;
        for (int y = 0; y < plain.height; y += 2)
            for (int x = 0; x < plain.width; x += 2)
                if (plain.lum(x, y) > 120 && !(x >= x0 && x < x1 && y >= y0 && y < y1))
                    r.push_back((double)shaded.lum(x, y) / plain.lum(x, y));
        if (r.empty()) return -1;
        std::nth_element(r.begin(), r.begin() + r.size() / 2, r.end());
        return r[r.size() / 2];
    }
};

HiScoreTable SampleTable()
{
    HiScoreTable table = {};
    const HiScoreEntry games[] = {
        {12450, 20261218, 61}, {8300, 20261130, 48}, {2450, 20261218, 37}, {2450, 20261218, 20}, {990, 20260704, 15},
        {420, 20260101, 9},    {120, 20251224, 6},   {60, 20251224, 4},    {20, 20250505, 3},    {10, 20250101, 1}};
    for (const HiScoreEntry& e : games) HiScoreInsert(table, e);
    return table;
}

// The sample's games under players' names: spaces, Latin-1 and Latin Extended-A letters, and a
// game of the first version's file without one.
HiScoreTable NamedTable()
{
    HiScoreTable table = SampleTable();
    const char* names[kHiScoreEntries] = {"Ada Lovelace",     "Jos\xC3\xA9 M\xC3\xBCller", "\xC5\x81ukasz \xC5\xBB\xC3\xB3\xC5\x82\xC4\x87",
                                          "",                 "Zo\xC3\xAB",               "Bj\xC3\xB6rn",
                                          "Fran\xC3\xA7oise", "Ana",                      "Ib", "Mar\xC3\xAD" "a Garc\xC3\xAD" "a"};
    for (int i = 0; i < kHiScoreEntries; i++)
        std::snprintf(table.entries[i].name, sizeof table.entries[i].name, "%s", names[i]);
    return table;
}

int WidestName(const HiScoreTable& table)
{
    int n = 0;
    for (int i = 0; i < table.count; i++) n = std::max(n, GlyphCount(table.entries[i].name));
    return n;
}

}  // namespace

TEST_P(HiScoreView, TheTableStandsOverADarkenedFrameWithTheNewestGameInTheHoverColour)
{
    const Frame plain = DrawFrame(W(), H());
    shownTable = SampleTable();
    shownNewest = 3;
    hiScoresShown = true;
    const Frame f = Shot("table");

    const HiScoreTableLayout l = LayOutHiScoreTable(W(), H(), 5, 2);
    const double dark = Darkening(plain, f, l.panelLeft, l.panelTop, l.panelRight, l.panelBottom);
    EXPECT_NEAR(dark, 0.25, 0.06) << "the frame around the table's panel at a quarter of its light";
    EXPECT_GT(Bright(f, 0, l.titleY, W(), l.titleY + l.titleSize), 0) << "the title";
    EXPECT_GT(Bright(f, 0, l.headerY, W(), l.headerY + l.size), 0) << "the header";
    for (int i = 0; i < kHiScoreEntries; i++) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        const int y = l.LineY(i);
        // Each line shows its rank, points, date and turns.
        EXPECT_GT(Bright(f, l.rankRight - l.size * 2, y, l.rankRight, y + l.size) +
                      Yellow(f, l.rankRight - l.size * 2, y, l.rankRight, y + l.size),
                  0);
        EXPECT_GT(Bright(f, l.dateLeft, y, l.dateLeft + 8 * l.size, y + l.size) +
                      Yellow(f, l.dateLeft, y, l.dateLeft + 8 * l.size, y + l.size),
                  0);
        const int yellow = Yellow(f, 0, y, W(), y + l.size);
        if (i == shownNewest)
            EXPECT_GT(yellow, 20 * l.size) << "the newest game in the hover colour";
        else
            EXPECT_EQ(yellow, 0);
    }
    EXPECT_EQ(Bright(f, 0, l.LineY(10), W(), H()) + Yellow(f, 0, l.LineY(10), W(), H()), 0)
        << "nothing below the tenth line";
    // Everything within the window.
    EXPECT_GE(l.rankRight - 2 * l.size, 0);
    EXPECT_LE(l.turnsRight, W());
    EXPECT_LE(l.LineY(9) + l.size, H());
}

TEST_P(HiScoreView, AnEmptyTableSaysSoAndShowsOverTheBlackOfAFade)
{
    shownTable = {};
    shownNewest = -1;
    hiScoresShown = true;
    t.state = GS_FADE_IN;
    sbMaster.rgba[3] = 1.0f;  // the screen still black
    delta = 0;
    const Frame f = Shot("empty");
    const HiScoreTableLayout l = LayOutHiScoreTable(W(), H(), 1, 1);
    EXPECT_GT(Bright(f, 0, l.LineY(0), W(), l.LineY(0) + l.size), 10 * l.size) << "NO GAMES YET";
    EXPECT_GT(Bright(f, 0, l.titleY, W(), l.titleY + l.titleSize), 0) << "the title over the fade";
    EXPECT_EQ(Yellow(f, 0, 0, W(), H()), 0);
    EXPECT_EQ(Bright(f, 0, l.LineY(1), W(), H()), 0);
}

TEST_P(HiScoreView, TheGameOverBannerShowsThePointsAndTheRank)
{
    const Frame plain = DrawFrame(W(), H());
    const GameOverLayout l = LayOutGameOver(W(), H());
    game.score = 2450;
    t.state = GS_GAME_OVER;
    gameEnd = GE_BOARD_FULL;
    gameOverTime = kGameOverPause;
    struct Case {
        const char* name;
        int rank;
        bool yellowRank;  // "NEW RECORD" in the hover colour, "RANK 3" grey, nothing without a rank
        bool rankLine;
    };
    const Case cases[] = {{"record", 1, true, true}, {"rank", 3, false, true}, {"norank", 0, false, false}};
    Frame record;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        gameOverRank = c.rank;
        const Frame f = Shot(std::string("gameover-") + c.name);
        if (c.rank == 1) record = f;
        EXPECT_NEAR(Darkening(plain, f), 0.5, 0.08) << "the board dimmed under the banner";
        const int titleWidth = WordsWidth("GAME OVER", l.titleSize);
        EXPECT_GT(Bright(f, l.centreX - titleWidth / 2, l.titleY, l.centreX + titleWidth / 2, l.titleY + l.titleSize),
                  titleWidth)
            << "GAME OVER";
        // The points are the game's: four digits wide, each glyph of the points' size.
        int first = 0, last = 0;
        ASSERT_TRUE(YellowColumns(f, l.pointsY, l.pointsY + l.pointsSize, &first, &last)) << "the points";
        EXPECT_GT(last - first + 1, 3 * l.pointsSize) << "the four digits of 2450";
        EXPECT_LT(last - first + 1, 4 * l.pointsSize + 2);
        EXPECT_NEAR((first + last) / 2.0, l.centreX, l.pointsSize / 2.0) << "centred";
        const int rankBand = Yellow(f, 0, l.rankY, W(), l.rankY + l.rankSize);
        const int rankText = Bright(f, 0, l.rankY, W(), l.rankY + l.rankSize);
        EXPECT_EQ(rankBand > 0, c.yellowRank);
        EXPECT_EQ(rankBand + rankText > 0, c.rankLine);
        // Left of the counters: "SCORE" at 0.8 of the width stays clear.
        EXPECT_LT(l.centreX + titleWidth / 2, (int)(W() * 0.8f));
        EXPECT_GE(l.centreX - titleWidth / 2, 0);
    }

    // Other points, other digits: the banner reads the game's points, whatever they are.
    gameOverRank = 0;
    game.score = 9713;
    const Frame other = DrawFrame(W(), H());
    game.score = 5;
    const Frame one = DrawFrame(W(), H());
    int otherDigits = 0;
    for (int y = l.pointsY; y < l.pointsY + l.pointsSize; y++)
        for (int x = 0; x < W(); x++) otherDigits += std::abs(other.lum(x, y) - record.lum(x, y)) > 40;
    EXPECT_GT(otherDigits, l.pointsSize) << "9713 reads otherwise than 2450";
    int first = 0, last = 0;
    ASSERT_TRUE(YellowColumns(one, l.pointsY, l.pointsY + l.pointsSize, &first, &last));
    EXPECT_LE(last - first + 1, l.pointsSize) << "5 is one digit";
    game.score = 2450;

    // In the fade-out that follows, the banner darkens with the board.
    gameOverRank = 1;
    t.state = GS_FADE_OUT;
    sbMaster.rgba[3] = 0.5f;
    delta = 0;
    const Frame fading = Shot("gameover-fading");
    EXPECT_NEAR(Darkening(record, fading), 0.5, 0.08);
    // The fade-out after a new game was asked for (no full board) shows no banner.
    gameEnd = GE_NEW_GAME;
    sbMaster.rgba[3] = 0.0f;
    const Frame newGame = DrawFrame(W(), H());
    int differs = 0;
    for (int y = l.titleY; y < l.rankY + l.rankSize; y++)
        for (int x = 0; x < (int)(W() * 0.75f); x++) differs += std::abs(newGame.lum(x, y) - plain.lum(x, y)) > 12;
    EXPECT_EQ(differs, 0) << "no banner";
}

INSTANTIATE_TEST_SUITE_P(Render, HiScoreView, ::testing::Values(Size{640, 480}, Size{1024, 768}),
                         [](const ::testing::TestParamInfo<Size>& i) {
                             return std::to_string(i.param.w) + "x" + std::to_string(i.param.h);
                         });

TEST_P(HiScoreView, NamesAndDatesStandOnAPanelThatHidesWhatIsBehind)
{
    shownTable = NamedTable();
    shownNewest = -1;
    hiScoresShown = true;
    const Frame f = Shot("names");
    const HiScoreTableLayout l = LayOutHiScoreTable(W(), H(), 5, 2, WidestName(shownTable));
    const int s = l.size;
    EXPECT_GE(l.panelLeft, 0);
    EXPECT_LE(l.panelRight, W());
    EXPECT_GE(l.panelTop, 0);
    EXPECT_LE(l.panelBottom, H());
    for (int i = 0; i < kHiScoreEntries; i++) {
        SCOPED_TRACE(testing::Message() << "line " << i);
        const int y = l.LineY(i);
        const int nameWidth = GlyphCount(shownTable.entries[i].name) * s;
        EXPECT_EQ(Bright(f, l.nameLeft, y, l.nameLeft + nameWidth, y + s) > 0, nameWidth > 0) << "the name";
        EXPECT_EQ(Bright(f, l.nameLeft + nameWidth, y, l.pointsRight - 5 * s, y + s), 0) << "nothing after it";
        // The date as it reads, 2026-12-18: a digit is lit over most of a capital's height, a
        // hyphen in a thin band.
        int digitRows = s, hyphenRows = 0;
        for (int k = 0; k < kHiScoreDateGlyphs; k++) {
            const int x = l.dateLeft + k * s;
            int rows = 0;
            for (int row = y; row < y + s; row++) {
                bool lit = false;
                for (int col = x; col < x + s; col++) lit = lit || f.lum(col, row) > 200;
                rows += lit;
            }
            if (k == 4 || k == 7)
                hyphenRows = std::max(hyphenRows, rows);
            else
                digitRows = std::min(digitRows, rows);
        }
        EXPECT_GT(hyphenRows, 0) << "the hyphens are drawn";
        EXPECT_GE(digitRows, 3 * hyphenRows) << "digits at 0-3 and 5-6, 8-9; hyphens at 4 and 7";
    }

    // The same table over another frame: an empty board, no "SCORE" label lit behind. Every pixel
    // of the panel is as it was: nothing behind shows through it.
    for (int i = 0; i < 81; i++) (&game.board[0][0])[i] = EMPTY;
    game.score = 987654;
    const Frame other = DrawFrame(W(), H());
    int differs = 0, lit = 0;
    for (int y = l.panelTop; y < l.panelBottom; y++)
        for (int x = l.panelLeft; x < l.panelRight; x++) {
            differs += std::memcmp(f.at(x, y), other.at(x, y), 3) != 0;
            lit += f.lum(x, y) > 60;
        }
    EXPECT_EQ(differs, 0) << "the frame behind shows through the panel";
    // The panel itself is dark: only the text is lit.
    EXPECT_LT(lit, (l.panelRight - l.panelLeft) * (l.panelBottom - l.panelTop) / 5);
    int pointsLabel = 0;  // the "SCORE" label's place, under the TURNS column
    const int sx = (int)(W() * 0.8f), sy = (int)(H() * 0.3f);
    for (int y = sy; y < sy + H() / 18 && y < l.panelBottom; y++)
        for (int x = sx; x < l.panelRight - s; x++)
            if (y >= l.headerY + s && y < l.LineY(0)) pointsLabel += f.lum(x, y) > 30;
    EXPECT_EQ(pointsLabel, 0) << "between the header and the first line the label behind is hidden";
}

TEST_P(HiScoreView, ATableThatCouldNotBeWrittenSaysSoInOneLine)
{
    shownTable = SampleTable();
    shownNewest = 0;
    hiScoresShown = true;
    const char notice[] = "NOT SAVED: something that is no regular file has its name";
    std::snprintf(shownNotice, sizeof shownNotice, "%s", notice);
    const Frame f = Shot("notsaved");
    shownNotice[0] = 0;
    const HiScoreTableLayout l = LayOutHiScoreTable(W(), H(), 5, 2, 0, GlyphCount(notice));
    EXPECT_GT(l.noticeSize, 0);
    EXPECT_GE(l.noticeLeft, 0);
    EXPECT_LE(l.noticeLeft + GlyphCount(notice) * l.noticeSize, W());
    EXPECT_GE(l.noticeY, l.LineY(9) + l.size);
    EXPECT_LE(l.noticeY + l.noticeSize, l.panelBottom);
    EXPECT_LE(l.panelBottom, H());
    EXPECT_GT(Yellow(f, l.noticeLeft, l.noticeY, W(), l.noticeY + l.noticeSize), 10 * l.noticeSize)
        << "the line, in the hover colour";
    // Without it, nothing stands there.
    const Frame saved = DrawFrame(W(), H());
    const HiScoreTableLayout plain = LayOutHiScoreTable(W(), H(), 5, 2);
    EXPECT_EQ(Yellow(saved, 0, plain.LineY(10), W(), H()), 0);
}
