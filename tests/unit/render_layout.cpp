// render_layout.cpp -- the overlay's layout at a client size: positions as exact fractions of
// its frame, the frame and the scene's stage of every shape, texts kept inside the client area,
// "LAUNCH" clear of the launch button, the preview below its label, the scene's perspective; the
// help page, its hint and the high-score table inside the window at every shape, widths counted
// in glyphs; the longest translation of every label, the page and the table in every language,
// and every translated word of the overlay in the font.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>
#include <vector>

#include "core/GlyphSheet.h"
#include "effects/HiScoreView.h"
#include "play/GameOver.h"
#include "play/Help.h"
#include "render/HelpLayout.h"
#include "render/HiScoreLayout.h"
#include "render/OverlayLayout.h"
#include "rules/HiScore.h"
#include "rules/HiScoreFile.h"
#include "support/Catalogues.h"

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
    // At 1024 x 768 "SCORE" (819 + 5 x 42) would cross the edge; "INCOMING" (808 + 8 x 27)
    // just fits and stays.
    EXPECT_EQ(FittedTextX(kScoreLabel, 5, 1024, 768), 808);
    EXPECT_EQ(FittedTextX(kIncomingLabel, 8, 1024, 768), 808);
    for (const OverlayText* t : kLabels)
        if (OverlayTextX(*t, 1024, 768) + Glyphs(*t) * OverlayTextSize(*t, 1024, 768) <= 1024) {
            EXPECT_EQ(FittedTextX(*t, Glyphs(*t), 1024, 768), OverlayTextX(*t, 1024, 768)) << t->text;
        }
    // A counter of more digits moves left as it grows past the edge.
    EXPECT_EQ(FittedTextX(kLaunchCount, 1, 1024, 768), 983);
    EXPECT_EQ(FittedTextX(kLaunchCount, 3, 1024, 768), 1018 - 3 * 27);
}

// The overlay's frame is the client area at 4:3, the right-most 4:3 part of a wider one and the
// top of a taller one; the scene's stage is as large, centred in the longer direction.
TEST(Layout, TheFrameAndTheStageOfEachShape)
{
    struct Case {
        int w, h;
        LayoutRect frame, stage;
    };
    const Case cases[] = {
        {1024, 768, {0, 0, 1024, 768}, {0, 0, 1024, 768}},
        {640, 480, {0, 0, 640, 480}, {0, 0, 640, 480}},
        {1920, 1080, {480, 0, 1440, 1080}, {240, 0, 1440, 1080}},
        {2560, 1080, {1120, 0, 1440, 1080}, {560, 0, 1440, 1080}},
        {1270, 480, {630, 0, 640, 480}, {315, 0, 640, 480}},
        {1280, 1024, {0, 0, 1280, 960}, {0, 32, 1280, 960}},
        {700, 1000, {0, 0, 700, 525}, {0, 237, 700, 525}},
        {1080, 1920, {0, 0, 1080, 810}, {0, 555, 1080, 810}},
        {1025, 768, {1, 0, 1024, 768}, {0, 0, 1024, 768}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.w) + "x" + std::to_string(c.h));
        const LayoutRect f = OverlayFrame(c.w, c.h), s = SceneStage(c.w, c.h);
        EXPECT_EQ(f.x, c.frame.x);
        EXPECT_EQ(f.y, c.frame.y);
        EXPECT_EQ(f.w, c.frame.w);
        EXPECT_EQ(f.h, c.frame.h);
        EXPECT_EQ(s.x, c.stage.x);
        EXPECT_EQ(s.y, c.stage.y);
        EXPECT_EQ(s.w, c.stage.w);
        EXPECT_EQ(s.h, c.stage.h);
    }
}

// In every shape the overlay is the layout of its frame's own 4:3 size, moved to the frame: the
// buttons, the texts, the launch count beside the button and the preview's row keep their
// places to one another (only the logo keeps to the client area's corner).
TEST(Layout, EveryShapeHasTheLayoutOfItsFrameMovedThere)
{
    for (const auto& [w, h] : {std::pair{1920, 1080}, {2560, 1080}, {1270, 480}, {700, 1000}, {1080, 1920}}) {
        const LayoutRect f = OverlayFrame(w, h);
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        for (const SquarePlace* p : {&kLaunchSquare, &kHiScoreSquare, &kNewGameSquare, &kCloseSquare, &kSoundSquare,
                                     &kMusicSquare, &kUndoSquare}) {
            const LayoutRect there = PlaceSquare(*p, w, h), own = PlaceSquare(*p, f.w, f.h);
            EXPECT_EQ(there.x, own.x + f.x);
            EXPECT_EQ(there.y, own.y + f.y);
            EXPECT_EQ(there.w, own.w);
        }
        for (const OverlayText* t : {&kScoreLabel, &kIncomingLabel, &kLaunchLabel, &kLaunchCount, &kHoverLabels[0]}) {
            const int glyphs = t->text ? Glyphs(*t) : 1;
            EXPECT_EQ(FittedTextX(*t, glyphs, w, h), FittedTextX(*t, glyphs, f.w, f.h) + f.x);
            EXPECT_EQ(OverlayTextY(*t, w, h), OverlayTextY(*t, f.w, f.h) + f.y);
            EXPECT_EQ(OverlayTextSize(*t, w, h), OverlayTextSize(*t, f.w, f.h));
        }
        EXPECT_EQ(ScoreTextX(w, h, 30, 4), ScoreTextX(f.w, f.h, 30, 4) + f.x);
        EXPECT_EQ(PreviewRight(w, h), PreviewRight(f.w, f.h) + f.x);
        EXPECT_EQ(PreviewTop(w, h), PreviewTop(f.w, f.h) + f.y);
        const LayoutRect logo = LogoSquare(w, h), ownLogo = LogoSquare(f.w, f.h);
        EXPECT_EQ(logo.x, ownLogo.x);
        EXPECT_EQ(logo.y, ownLogo.y);
        EXPECT_EQ(logo.w, ownLogo.w);
        EXPECT_EQ(FadeSquareSide(w, h), w > h ? w : h) << "the fade covers a tall window too";
    }
}

// The preview's row starts below "INCOMING": at 1024 x 768 the label (size 27) ends at 579, the
// row's top is a quarter of the label lower.
TEST(Layout, ThePreviewStandsBelowItsLabel)
{
    EXPECT_EQ(PreviewTop(1024, 768), 552 + 27 + 6);
    EXPECT_EQ(PreviewRight(1024, 768), 1018);
    EXPECT_EQ(PreviewTop(640, 480), 345 + 17 + 4);
}

// The scene's perspective: at 4:3 the frustum of 45 degrees at the client's aspect; elsewhere
// the 4:3 stage's, reaching out to the client's edges, so that a wide window keeps the height's
// scale and a tall one the width's.
TEST(Layout, TheScenesFrustumIsTheStages)
{
    const double top = std::tan(22.5 * 3.14159265358979323846 / 180);
    const SceneFrustum square = SceneFrustumAt(1024, 768);
    EXPECT_TRUE(SceneFrustumIsSymmetric(1024, 768));
    EXPECT_DOUBLE_EQ(square.top, top);
    EXPECT_DOUBLE_EQ(square.right, top * 4 / 3);
    EXPECT_DOUBLE_EQ(square.left, -square.right);
    // 1920 x 1080: the stage 1440 wide from 240; the frustum as high as the stage's and as wide
    // as the window, off-centre by the stage's shift.
    EXPECT_FALSE(SceneFrustumIsSymmetric(1920, 1080));
    const SceneFrustum wide = SceneFrustumAt(1920, 1080);
    EXPECT_NEAR(wide.top, top, 1e-12);
    EXPECT_NEAR(wide.bottom, -top, 1e-12);
    EXPECT_NEAR(wide.right - wide.left, 2 * top * 1920 / 1080, 1e-9);
    EXPECT_NEAR((wide.right + wide.left) / 2, top * 4 / 3 * (2.0 * (960 - 240) / 1440 - 1), 1e-9);
    // 700 x 1000: as wide as the stage's; taller.
    const SceneFrustum tall = SceneFrustumAt(700, 1000);
    EXPECT_NEAR(tall.right, top * 4 / 3, 1e-12);
    EXPECT_NEAR(tall.left, -top * 4 / 3, 1e-12);
    EXPECT_NEAR(tall.top - tall.bottom, 2 * top * 1000 / 525, 1e-9);
    // The frame's frustum is as the stage's, moved to the frame.
    const SceneFrustum frame = FrameFrustumAt(1920, 1080);
    EXPECT_NEAR(frame.right - frame.left, wide.right - wide.left, 1e-9);
    EXPECT_NEAR(frame.right, top * 4 / 3, 1e-12);
}

// A sphere moved by SphereShiftTo touches the ray through the wanted pixels on its right and on
// its top.
TEST(Layout, ASphereIsShiftedToTouchTheWantedEdges)
{
    for (const auto& [w, h] : {std::pair{1024, 768}, {1920, 1080}, {700, 1000}}) {
        const SceneFrustum f = FrameFrustumAt(w, h);
        float dx = 0, dy = 0;
        const float cx = 1, cy = -2, cz = -15, r = 0.5f;
        SphereShiftTo(f, w, h, cx, cy, cz, r, w - 10, h / 2, &dx, &dy);
        // The distance from the moved centre to the plane through the eye along the edge ray is r.
        const double kx = f.left + (f.right - f.left) * (w - 10) / w, ky = f.top - (f.top - f.bottom) * (h / 2) / h;
        const double x = cx + dx, y = cy + dy, d = -cz;
        EXPECT_NEAR((kx * d - x) / std::sqrt(1 + kx * kx), r, 1e-4) << w << "x" << h;
        EXPECT_NEAR((ky * d - y) / std::sqrt(1 + ky * ky), r, 1e-4) << w << "x" << h;
    }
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
    EXPECT_EQ(ScoreTextX(1024, 768, 38, 1), 980);
    EXPECT_EQ(ScoreTextX(1024, 768, 38, 2), 942);
    EXPECT_EQ(ScoreTextX(1024, 768, 38, 3), 904);
    EXPECT_EQ(ScoreTextX(640, 480, 24, 1), 612);
}

// ---- the help page and the high-score table at every shape of window ----------------------

namespace {

struct Shape {
    int w, h;
};
const Shape kShapes[] = {{640, 480},  {800, 600},  {1024, 768},  {1280, 720}, {1280, 1024},
                         {1366, 768}, {1600, 900}, {1920, 1080}, {700, 1000}, {1920, 480}};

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
        {"\xC3\xA9t\xC3\xA9 \xC3\xA0 l'\xC3\xA9"
         "cole",
         5,
         {"\xC3\xA9t\xC3\xA9 \xC3\xA0", "l'\xC3\xA9"
                                        "cole"}},  // glyphs, not bytes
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

// The page in English and in every language of the game.
std::vector<std::string> PageLanguages()
{
    std::vector<std::string> languages{""};
    if (xtest::CataloguesBuilt())
        for (const char* language : kGameLanguages) languages.push_back(language);
    return languages;
}

TEST(HelpLayout, ThePageFitsInsideTheWindowAtEveryShape)
{
    for (const std::string& language : PageLanguages()) {
        for (const Shape& s : kShapes) {
            SCOPED_TRACE(testing::Message() << "language " << language << ", " << s.w << "x" << s.h);
            xtest::SpeakLanguage(language);
            const HelpPage& page = ShownHelpPage();
            const HelpLayout l = LayOutHelp(page, s.w, s.h);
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
    xtest::SpeakLanguage("");
}

TEST(HelpLayout, TheHintStandsUnderTheBoardInsideTheWindow)
{
    for (const std::string& language : PageLanguages()) {
        for (const Shape& s : kShapes) {
            const int glyphs = GlyphCount(xtest::Translation(language, kHelpHintText).c_str());
            SCOPED_TRACE(testing::Message() << "language " << language);
            SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
            const HelpHintLayout l = LayOutHelpHint(s.w, s.h, glyphs);
            EXPECT_GE(l.x, 0);
            EXPECT_LE(l.x + glyphs * l.size, ScreenFraction(0.79f, s.w)) << "left of INCOMING";
            EXPECT_GE(l.y, ScreenFraction(0.88f, s.h)) << "below the board";
            EXPECT_LE(l.y + l.size, s.h);
            EXPECT_GE(l.size, 8);
        }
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

// ---- the overlay's words in every language -----------------------------------------------------

namespace {

bool Apart(const LayoutRect& a, const LayoutRect& b)
{
    return a.Right() <= b.x || b.Right() <= a.x || a.Bottom() <= b.y || b.Bottom() <= a.y;
}

std::string Text(const LayoutRect& r)
{
    return "(" + std::to_string(r.x) + ", " + std::to_string(r.y) + ") " + std::to_string(r.w) + " x " +
           std::to_string(r.h);
}

// Every text the overlay draws in its font, by message id: the labels, the banner and the table,
// the table's last line with its reasons, the help page and its hint.
std::vector<const char*> OverlayMessages()
{
    std::vector<const char*> ids{kScoreLabel.text, kIncomingLabel.text, kLaunchLabel.text};
    for (const OverlayText& h : kHoverLabels) ids.push_back(h.text);
    for (const char* w :
         {kGameOverWords, kNewRecordWords, kRankWord, kTableTitle, kNameHeader, kPointsHeader, kDateHeader,
          kTurnsHeader, kNoGamesWords, kNotSavedWords, kHelpHintText, kHelpPage.title, kHelpPage.footer})
        ids.push_back(w);
    for (int f = HSW_NONE + 1; HiScoreFailureText(f)[0]; f++) ids.push_back(HiScoreFailureText(f));
    for (int i = 0; i < kHelpPage.ruleCount; i++) ids.push_back(kHelpPage.rules[i]);
    for (int i = 0; i < kHelpPage.keyCount; i++) {
        ids.push_back(kHelpPage.keys[i][0]);
        ids.push_back(kHelpPage.keys[i][1]);
    }
    return ids;
}

// Every translation of every text the overlay draws is in the font: none draws a placeholder box.
TEST(OverlayWords, EveryTranslationIsInTheFont)
{
    if (!xtest::CataloguesBuilt()) GTEST_SKIP() << "no catalogues built into " << QUILL_GAME_DIR;
    for (const char* id : OverlayMessages())
        for (const char* language : kGameLanguages) {
            const std::string text = xtest::Translation(language, id);
            SCOPED_TRACE(testing::Message() << language << ": " << id << " -> " << text);
            EXPECT_NE(text, "") << "no text";
            for (const char* p = text.c_str(); *p;) {
                const char32_t c = NextCharacter(p);
                EXPECT_TRUE(FontHolds(c)) << "U+" << std::hex << (unsigned)c << " draws the placeholder";
            }
        }
}

// The standing labels and the hover labels in their longest translation, at every shape: inside
// the window, within their room and readable; the standing ones apart from one another, from the
// counters and from every button, "LAUNCH" clear of its button.
TEST(OverlayWords, TheLongestTranslationOfEveryLabelFitsAtEveryShape)
{
    if (!xtest::CataloguesBuilt()) GTEST_SKIP() << "no catalogues built into " << QUILL_GAME_DIR;
    struct Label {
        const OverlayText* layout;
        std::string words;
    };
    std::vector<Label> labels;
    for (const OverlayText* t : {&kScoreLabel, &kIncomingLabel, &kLaunchLabel})
        labels.push_back({t, xtest::LongestTranslation(t->text)});
    for (const OverlayText& h : kHoverLabels) labels.push_back({&h, xtest::LongestTranslation(h.text)});
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        std::vector<LayoutRect> squares;
        for (const SquarePlace* q : {&kLaunchSquare, &kHiScoreSquare, &kNewGameSquare, &kCloseSquare, &kSoundSquare,
                                     &kMusicSquare, &kUndoSquare})
            squares.push_back(PlaceSquare(*q, s.w, s.h));
        squares.push_back(LogoSquare(s.w, s.h));
        const int launchLeft = squares[0].x;
        const int digits = OverlayTextSize(kScoreDigits, s.w, s.h), count = OverlayTextSize(kLaunchCount, s.w, s.h);
        const LayoutRect counters[] = {
            {ScoreTextX(s.w, s.h, digits, 6), OverlayTextY(kScoreDigits, s.w, s.h), 6 * digits, digits},
            {FittedTextX(kLaunchCount, 1, s.w, s.h), OverlayTextY(kLaunchCount, s.w, s.h), count, count}};
        std::vector<LayoutRect> standing;
        for (const Label& l : labels) {
            SCOPED_TRACE(l.words);
            const int glyphs = GlyphCount(l.words.c_str());
            const bool launch = l.layout == &kLaunchLabel, hover = standing.size() == 3;
            const PlacedText p =
                launch ? PlaceLaunchLabel(glyphs, s.w, s.h, launchLeft) : PlaceLabel(*l.layout, glyphs, s.w, s.h);
            const LayoutRect r{p.x, p.y, glyphs * p.size, p.size};
            const int size = OverlayTextSize(*l.layout, s.w, s.h);
            EXPECT_TRUE(r.x >= 0 && r.y >= 0 && r.Right() <= s.w && r.Bottom() <= s.h)
                << "leaves the window: " << Text(r);
            EXPECT_LE(r.w, l.layout->room * size) << "wider than its room";
            EXPECT_GE(p.size * 4, size * 3) << "shrunk below three quarters of its size";
            EXPECT_GE(p.y, OverlayTextY(*l.layout, s.w, s.h));
            EXPECT_LE(r.Bottom(), OverlayTextY(*l.layout, s.w, s.h) + size) << "off its line";
            if (launch) {
                EXPECT_LE(r.Right(), launchLeft - size / 2) << "reaches the launch button";
            }
            if (hover) continue;
            for (const LayoutRect& q : squares) EXPECT_TRUE(Apart(r, q)) << Text(r) << " covers the button " << Text(q);
            for (const LayoutRect& c : counters) EXPECT_TRUE(Apart(r, c)) << Text(r) << " covers a counter " << Text(c);
            for (const LayoutRect& o : standing) EXPECT_TRUE(Apart(r, o)) << Text(r) << " covers " << Text(o);
            standing.push_back(r);
        }
    }
}

// The banner and the table in their longest translations: the title within the banner's width,
// the table's columns as wide as their headers, everything inside the window.
TEST(OverlayWords, TheBannerAndTheTableFitTheirLongestTranslations)
{
    if (!xtest::CataloguesBuilt()) GTEST_SKIP() << "no catalogues built into " << QUILL_GAME_DIR;
    auto glyphs = [](const char* id) { return GlyphCount(xtest::LongestTranslation(id).c_str()); };
    for (const Shape& s : kShapes) {
        SCOPED_TRACE(testing::Message() << s.w << "x" << s.h);
        const GameOverLayout g = LayOutGameOver(s.w, s.h, glyphs(kGameOverWords));
        const int title = glyphs(kGameOverWords) * g.titleSize;
        EXPECT_GE(g.centreX - title / 2, 0);
        EXPECT_LE(g.centreX + title / 2, s.w);
        EXPECT_LE(title, (int)(SceneStage(s.w, s.h).w * 0.7f) + g.titleSize) << "wider than the banner";
        EXPECT_LE(glyphs(kNewRecordWords) * g.rankSize, title + g.titleSize);

        const int points = std::max(6, glyphs(kPointsHeader)), turns = std::max(3, glyphs(kTurnsHeader));
        const HiScoreTableLayout t = LayOutHiScoreTable(s.w, s.h, points, turns, glyphs(kNameHeader));
        EXPECT_GE(t.panelLeft, 0);
        EXPECT_LE(t.panelRight, s.w);
        EXPECT_LE(t.LineY(9) + t.size, s.h);
        EXPECT_LE(glyphs(kTableTitle) * t.titleSize, t.panelRight - t.panelLeft) << "the title leaves the panel";
        EXPECT_LE(glyphs(kNoGamesWords) * t.size, t.panelRight - t.panelLeft);
        EXPECT_LE(t.dateLeft + glyphs(kDateHeader) * t.size, t.turnsRight - turns * t.size) << "DATE runs into TURNS";
        EXPECT_GE(t.size, 8);
    }
}

}  // namespace
