// HiScoreLayout.h -- where the game-over banner and the high-score table stand at a client
// size, in overlay pixels (origin top-left, y down). Header only: the drawing reads it, and so
// do the tests, those that look at the real program's screen included.
#pragma once
#include "core/GlyphSheet.h"

#include "render/OverlayLayout.h"

// Width of a UTF-8 text at a glyph size: every glyph, the space's too, is size pixels wide.
inline int WordsWidth(const char* text, int size) { return GlyphCount(text) * size; }

inline int DigitCount(long long n)
{
    int d = 1;
    while (n >= 10) {
        n /= 10;
        d++;
    }
    return d;
}

// The banner over the board of an ended game: "GAME OVER", its points below, then its rank.
// Every line is centred on the board's part of the scene's stage, left of the counters.
struct GameOverLayout {
    int centreX;
    int titleY, titleSize;
    int pointsY, pointsSize;
    int rankY, rankSize;
};

// titleGlyphs: the glyphs of "GAME OVER" in the player's language; a longer title is smaller.
inline GameOverLayout LayOutGameOver(int clientWidth, int clientHeight, int titleGlyphs = 9)
{
    // The stage is the client area at 4:3; the board stands there in every window's shape.
    const LayoutRect stage = SceneStage(clientWidth, clientHeight);
    const int w = stage.w, h = stage.h;
    GameOverLayout l;
    l.centreX = stage.x + (int)(w * 0.39f);
    // "GAME OVER" is nine glyphs, its translation maybe more; it stays within 0.7 of the width, clear
    // of "SCORE".
    const int glyphs = titleGlyphs > 9 ? titleGlyphs : 9;
    l.titleSize = h / 10 < (int)(w * 0.7f) / glyphs ? h / 10 : (int)(w * 0.7f) / glyphs;
    l.titleY = stage.y + (int)(h * 0.3f);
    l.pointsSize = l.titleSize * 3 / 4;
    l.pointsY = l.titleY + l.titleSize * 3 / 2;
    l.rankSize = l.titleSize / 2;
    l.rankY = l.pointsY + l.pointsSize * 3 / 2;
    return l;
}

// The table, centred in the window on a dark panel: a title, a header line, then one line per
// game: its rank, the player's name, points, date (2026-12-31) and turns; below them, when the
// table could not be written, one line that says so. The columns are as wide as their widest
// entry (the name at least four glyphs, points at least six digits, turns at least five), two
// glyphs apart; the glyph size makes the whole fit, the last line at most as large as the rest
// and smaller where it is wider than the table. The panel reaches a glyph beyond the columns
// (and the last line) and half a glyph above the title and below the lines.
struct HiScoreTableLayout {
    int size;  // glyph size of the header and the lines
    int titleSize, titleY;
    int headerY;
    int firstLineY, lineStep;
    int rankRight, nameLeft, pointsRight, dateLeft, turnsRight;
    int noticeY, noticeSize, noticeLeft;  // the last line; noticeSize 0 without one
    int panelLeft, panelTop, panelRight, panelBottom;
    int LineY(int i) const { return firstLineY + i * lineStep; }
};

const int kHiScoreDateGlyphs = 10;  // 2026-12-31

inline HiScoreTableLayout LayOutHiScoreTable(int w, int h, int pointsDigits, int turnsDigits, int nameGlyphs = 0,
                                             int noticeGlyphs = 0)
{
    const int names = nameGlyphs > 4 ? nameGlyphs : 4;
    const int points = pointsDigits > 6 ? pointsDigits : 6;
    const int turnColumn = turnsDigits > 5 ? turnsDigits : 5;
    const int glyphs = 2 + 2 + names + 2 + points + 2 + kHiScoreDateGlyphs + 2 + turnColumn;
    HiScoreTableLayout l;
    // Ten lines, the title, the header, the gaps and the panel's edges: 22 sizes of height, and a
    // line and a half more for the last line.
    const int heightInSizes = noticeGlyphs > 0 ? 24 : 22;
    l.size = h / heightInSizes < w * 9 / 10 / (glyphs + 2) ? h / heightInSizes : w * 9 / 10 / (glyphs + 2);
    if (l.size < 1) l.size = 1;
    const int s = l.size;
    l.titleSize = s * 3 / 2;
    l.lineStep = s * 7 / 5;
    l.noticeSize = 0;
    if (noticeGlyphs > 0) {
        l.noticeSize = w * 9 / 10 / (noticeGlyphs + 2) < s ? w * 9 / 10 / (noticeGlyphs + 2) : s;
        if (l.noticeSize < 1) l.noticeSize = 1;
    }
    // Title, a line's gap, the header, half a line's gap, ten lines, then the last line after
    // half a line's gap.
    const int linesHeight = l.titleSize + s * 3 / 2 + s + s * 3 / 4 + 10 * l.lineStep;
    const int height = linesHeight + (noticeGlyphs > 0 ? s / 2 + l.noticeSize : 0);
    l.titleY = (h - height) / 2 > s / 2 ? (h - height) / 2 : s / 2;
    l.headerY = l.titleY + l.titleSize + s * 3 / 2;
    l.firstLineY = l.headerY + s + s * 3 / 4;
    l.noticeY = l.LineY(10) + s / 2;
    const int left = (w - glyphs * s) / 2;
    l.rankRight = left + 2 * s;
    l.nameLeft = left + 4 * s;
    l.pointsRight = left + (6 + names + points) * s;
    l.dateLeft = left + (8 + names + points) * s;
    l.turnsRight = left + glyphs * s;
    const int noticeWidth = noticeGlyphs * l.noticeSize;
    l.noticeLeft = (w - noticeWidth) / 2;
    l.panelLeft = (noticeWidth > glyphs * s ? l.noticeLeft : left) - s;
    l.panelRight = w - l.panelLeft;
    l.panelTop = l.titleY - s / 2;
    l.panelBottom = (noticeGlyphs > 0 ? l.noticeY + l.noticeSize : l.LineY(9) + s) + s / 2;
    return l;
}
