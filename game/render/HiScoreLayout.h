// HiScoreLayout.h -- where the game-over banner and the high-score table stand at a client
// size, in overlay pixels (origin top-left, y down). Header only: the drawing reads it, and so
// do the tests, those that look at the real program's screen included.
#pragma once

#include "render/OverlayLayout.h"

// Width of text (words separated by single spaces) at a glyph size: the font has no space,
// so a space is a glyph's width left empty.
inline int WordsWidth(const char* text, int size)
{
    int n = 0;
    while (text[n]) n++;
    return n * size;
}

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

inline GameOverLayout LayOutGameOver(int clientWidth, int clientHeight)
{
    // The stage is the client area at 4:3; the board stands there in every window's shape.
    const LayoutRect stage = SceneStage(clientWidth, clientHeight);
    const int w = stage.w, h = stage.h;
    GameOverLayout l;
    l.centreX = stage.x + (int)(w * 0.39f);
    // "GAME OVER" is nine glyphs; it stays within 0.7 of the width, clear of "SCORE".
    l.titleSize = h / 10 < (int)(w * 0.7f) / 9 ? h / 10 : (int)(w * 0.7f) / 9;
    l.titleY = stage.y + (int)(h * 0.3f);
    l.pointsSize = l.titleSize * 3 / 4;
    l.pointsY = l.titleY + l.titleSize * 3 / 2;
    l.rankSize = l.titleSize / 2;
    l.rankY = l.pointsY + l.pointsSize * 3 / 2;
    return l;
}

// The table, centred in the window: a title, a header line, then one line per game: its rank,
// points, date and turns. The columns are as wide as their widest number (points at least six
// digits, turns at least five), two glyphs apart; the glyph size makes the whole fit.
struct HiScoreTableLayout {
    int size;  // glyph size of the header and the lines
    int titleSize, titleY;
    int headerY;
    int firstLineY, lineStep;
    int rankRight, pointsRight, dateLeft, turnsRight;
    int LineY(int i) const { return firstLineY + i * lineStep; }
};

inline HiScoreTableLayout LayOutHiScoreTable(int w, int h, int pointsDigits, int turnsDigits)
{
    const int points = pointsDigits > 6 ? pointsDigits : 6;
    const int turnColumn = turnsDigits > 5 ? turnsDigits : 5;
    const int glyphs = 2 + 2 + points + 2 + 8 + 2 + turnColumn;
    HiScoreTableLayout l;
    l.size = h / 22 < w * 9 / 10 / glyphs ? h / 22 : w * 9 / 10 / glyphs;
    if (l.size < 1) l.size = 1;
    const int s = l.size;
    l.titleSize = s * 3 / 2;
    l.lineStep = s * 7 / 5;
    // Title, a line's gap, the header, half a line's gap, ten lines.
    const int height = l.titleSize + s * 3 / 2 + s + s * 3 / 4 + 10 * l.lineStep;
    l.titleY = (h - height) / 2 > 0 ? (h - height) / 2 : 0;
    l.headerY = l.titleY + l.titleSize + s * 3 / 2;
    l.firstLineY = l.headerY + s + s * 3 / 4;
    const int left = (w - glyphs * s) / 2;
    l.rankRight = left + 2 * s;
    l.pointsRight = left + (4 + points) * s;
    l.dateLeft = left + (6 + points) * s;
    l.turnsRight = left + glyphs * s;
    return l;
}
