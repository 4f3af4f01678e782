// render_layout.cpp -- the overlay's layout at a client size: positions as exact fractions of
// it, texts kept inside the client area and "LAUNCH" clear of the launch button; the help page,
// its hint and the high-score table inside the window at every shape, widths counted in glyphs.
#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "core/GlyphSheet.h"
#include "play/Help.h"
#include "render/HelpLayout.h"
#include "render/HiScoreLayout.h"
#include "render/OverlayLayout.h"
#include "rules/HiScore.h"

namespace {

TEST(Layout, AFractionOfASizeIsTheExactProductTruncated)
{
    struct Case {
        float fraction;
        int size, pixels;
    };
    // 0.82f is 0.81999999..., 0.9f is 0.89999997...: their products fall just short of whole.
    for (const Case& c : {Case{0.82f, 800, 655}, Case{0.9f, 640, 575}, Case{0.94f, 800, 751}, Case{0.16f, 800, 127},
                          Case{0.92f, 1024, 942}, Case{0.0625f, 1024, 64}, Case{0.5f, 999, 499},
                          Case{0.995f, 1024, 1018}, Case{0.8f, 0, 0}}) {
        EXPECT_EQ(ScreenFraction(c.fraction, c.size), c.pixels) << c.fraction << " x " << c.size;
    }
}

const OverlayText* const kLabels[] = {&kScoreLabel,     &kIncomingLabel,  &kHoverLabels[0], &kHoverLabels[1],
                                      &kHoverLabels[2], &kHoverLabels[3], &kHoverLabels[4]};

int Glyphs(const OverlayText& t) { return (int)std::strlen(t.text); }

TEST(Layout, TextsThatFitKeepTheirPlaceTheOthersEndAtTheRightEnd)
{
    // On a wide client area every label fits where the layout puts it.
    for (const auto& [w, h] : {std::pair{1280, 720}, {1920, 1080}})
        for (const OverlayText* t : kLabels)
            EXPECT_EQ(FittedTextX(*t, Glyphs(*t), w, h), OverlayTextX(*t, w)) << t->text << " at " << w << "x" << h;
    // At 1024 x 768 "SCORE" (819 + 5 x 42) would cross the edge; "INCOMING" (808 + 8 x 27)
    // just fits and stays.
    EXPECT_EQ(FittedTextX(kScoreLabel, 5, 1024, 768), 808);
    EXPECT_EQ(FittedTextX(kIncomingLabel, 8, 1024, 768), 808);
    // A counter of more digits moves left as it grows past the edge.
    EXPECT_EQ(FittedTextX(kLaunchCount, 1, 1024, 768), 983);
    EXPECT_EQ(FittedTextX(kLaunchCount, 3, 1024, 768), 1018 - 3 * 27);
}

TEST(Layout, LaunchEndsHalfAGlyphBeforeTheLaunchButton)
{
    struct Case {
        int w, h, button, x;
    };
    // The button at 0.92 W; the label (six glyphs of H / 30) then ends size / 2 before it. A
    // button far to the right leaves the label at its own place (0.85 W).
    for (const Case& c :
         {Case{640, 480, 588, 588 - 8 - 96}, Case{800, 600, 736, 736 - 10 - 120}, Case{1024, 768, 942, 942 - 12 - 150},
          Case{1024, 768, 1024 + 12, 870}, Case{1024, 768, 1020 + 12, 870}, Case{1024, 768, 1019 + 12, 869}}) {
        EXPECT_EQ(LaunchLabelX(c.w, c.h, c.button), c.x) << c.w << "x" << c.h << ", button at " << c.button;
    }
}

}  // namespace

TEST(Score, DigitsGrowToTheLeftFromAFixedRightEdge)
{
    // 1024 x 768: digits of size 38, right edge at 0.995 W = 1018.
    EXPECT_EQ(ScoreTextX(1024, 38, 1), 980);
    EXPECT_EQ(ScoreTextX(1024, 38, 2), 942);
    EXPECT_EQ(ScoreTextX(1024, 38, 3), 904);
    EXPECT_EQ(ScoreTextX(640, 24, 1), 612);
}

// ---- the help page and the high-score table at every shape of window ----------------------

namespace {

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{640, 480}, {800, 600}, {1024, 768}, {1280, 720}, {1280, 1024}, {1366, 768},
                         {1600, 900}, {1920, 1080}, {700, 1000}, {1920, 480}};

// The glyphs of `length` bytes of text.
int PieceGlyphs(const char* text, int length)
{
    std::string piece(text, (size_t)length);
    return GlyphCount(piece.c_str());
}

}  // namespace

TEST(HelpLayout, RulesWrapAtSpacesIntoLinesOfWholeCharacters)
{
    struct Case {
        const char* text;
        int width;
        std::vector<std::string> lines;
    };
    const Case cases[] = {
        {"one two three", 7, {"one two", "three"}},
        {"one two three", 13, {"one two three"}},
        {"one  two   three", 8, {"one  two", "three"}},  // the spaces at a break go, the inner ones stay
        {"  lead and trail  ", 8, {"lead and", "trail"}},
        {"unbreakable word", 4, {"unbreakable", "word"}},  // a long word stands alone on its line
        {"\xC3\xA9t\xC3\xA9 \xC3\xA0 l'\xC3\xA9" "cole", 5, {"\xC3\xA9t\xC3\xA9 \xC3\xA0", "l'\xC3\xA9" "cole"}},  // glyphs, not bytes
        {"", 10, {}},
        {"   ", 10, {}},
    };
    for (const Case& c : cases) {
        int starts[16], lengths[16];
        const int n = WrapText(c.text, c.width, starts, lengths, 16);
        std::vector<std::string> lines;
        for (int i = 0; i < n; i++) lines.emplace_back(c.text + starts[i], (size_t)lengths[i]);
        EXPECT_EQ(lines, c.lines) << c.text;
    }
    // A word longer than a piece may be is cut before a character, and goes on on the next line.
    std::string word;
    for (int i = 0; i < 200; i++) word += "\xC5\x81";
    int starts[4], lengths[4];
    const int n = WrapText(word.c_str(), 44, starts, lengths, 4);
    ASSERT_EQ(n, 2);
    EXPECT_LE(lengths[0], kHelpPieceBytes);
    EXPECT_EQ(lengths[0] % 2, 0) << "no character cut";
    EXPECT_EQ(lengths[0] + lengths[1], (int)word.size());
    EXPECT_EQ(WrapText("a b c d e f", 1, starts, lengths, 4), 4) << "no more lines than asked for";
}

TEST(HelpLayout, ThePageFitsInsideTheWindowAtEveryShape)
{
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        const HelpLayout l = LayOutHelp(kHelpPage, s.w, s.h);
        EXPECT_GE(l.size, 10) << "large enough to read";
        EXPECT_GE(l.panelLeft, 0);
        EXPECT_GE(l.panelTop, 0);
        EXPECT_LE(l.panelRight, s.w);
        EXPECT_LE(l.panelBottom, s.h);
        ASSERT_LT(l.count, kHelpPiecesMax) << "every piece has its place";
        int keys = 0, rules = 0, lastY = -1;
        for (int i = 0; i < l.count; i++) {
            const HelpPiece& p = l.pieces[i];
            const int glyphs = PieceGlyphs(p.text, p.length);
            SCOPED_TRACE(std::string(p.text, (size_t)p.length));
            EXPECT_GE(p.x, l.panelLeft + l.size / 2);
            EXPECT_LE(p.x + glyphs * p.size, l.panelRight - l.size / 2);
            EXPECT_GE(p.y, l.panelTop + l.size / 2);
            EXPECT_LE(p.y + p.size, l.panelBottom - l.size / 2);
            EXPECT_GE(p.y, lastY) << "the pieces go down the page";
            if (p.role != HELP_ACTION && p.role != HELP_RULE) lastY = p.y;  // an action and a rule share their line
            if (p.role == HELP_RULE) {
                EXPECT_LE(glyphs, kHelpWrapGlyphs - 2);
            }
            keys += p.role == HELP_KEY;
            rules += p.role == HELP_BULLET;
        }
        EXPECT_EQ(keys, kHelpPage.keyCount);
        EXPECT_EQ(rules, kHelpPage.ruleCount);
    }
}

TEST(HelpLayout, TheHintStandsUnderTheBoardInsideTheWindow)
{
    const int glyphs = GlyphCount(kHelpHintText);
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        const HelpHintLayout l = LayOutHelpHint(s.w, s.h, glyphs);
        EXPECT_GE(l.x, 0);
        EXPECT_LE(l.x + glyphs * l.size, ScreenFraction(0.79f, s.w)) << "left of INCOMING";
        EXPECT_GE(l.y, ScreenFraction(0.88f, s.h)) << "below the board";
        EXPECT_LE(l.y + l.size, s.h);
        EXPECT_GE(l.size, 8);
    }
}

TEST(HiScoreLayout, TheTableWithTheLongestNamesAndALastLineFitsAtEveryShape)
{
    for (const Shape& s : kShapes)
        for (int notice : {0, 120}) {
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h << ", a last line of " << notice);
            const HiScoreTableLayout l = LayOutHiScoreTable(s.w, s.h, 9, 9, kHiScoreNameGlyphs, notice);
            EXPECT_GE(l.panelLeft, 0);
            EXPECT_GE(l.panelTop, 0);
            EXPECT_LE(l.panelRight, s.w);
            EXPECT_LE(l.panelBottom, s.h);
            EXPECT_GT(l.rankRight - 2 * l.size, l.panelLeft);
            EXPECT_LT(l.turnsRight, l.panelRight);
            EXPECT_LE(l.LineY(9) + l.size, l.panelBottom);
            // The columns in their order, two glyphs apart at least.
            EXPECT_LE(l.rankRight + 2 * l.size, l.nameLeft);
            EXPECT_LE(l.nameLeft + (kHiScoreNameGlyphs + 2 + 9) * l.size, l.pointsRight);
            EXPECT_LE(l.pointsRight + 2 * l.size, l.dateLeft);
            EXPECT_LE(l.dateLeft + (kHiScoreDateGlyphs + 2 + 9) * l.size, l.turnsRight);
            if (notice) {
                EXPECT_GE(l.noticeLeft, l.panelLeft);
                EXPECT_LE(l.noticeLeft + notice * l.noticeSize, l.panelRight);
                EXPECT_GE(l.noticeY, l.LineY(9) + l.size);
                EXPECT_LE(l.noticeY + l.noticeSize, l.panelBottom);
                EXPECT_GE(l.noticeSize, 1);
                EXPECT_LE(l.noticeSize, l.size);
            } else {
                EXPECT_EQ(l.noticeSize, 0);
            }
        }
}

TEST(Layout, TextWidthsCountGlyphsNotBytes)
{
    // Four glyphs of two bytes each are four glyphs wide.
    EXPECT_EQ(WordsWidth("\xC3\x89t\xC3\xA9!", 10), 40);
    EXPECT_EQ(WordsWidth("NEW RECORD", 10), 100);
}
