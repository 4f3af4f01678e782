// HiScoreView.cpp -- the game-over banner and the high-score table, drawn with the overlay's
// font over a darkened frame.
#include "effects/HiScoreView.h"

#include "core/Globals.h"
#include "effects/Overlay.h"
#include "render/HiScoreLayout.h"
#include "render/OverlayLayout.h"

#include <GL/gl.h>

namespace {

// Darkens the whole frame by alpha: a black square over it, as the fade square is drawn.
void Shade(float alpha, int w, int h)
{
    static const float black[4] = {0, 0, 0, 1};
    ScreenBitmap shade = {};
    shade.Set(0, 0, w + h, black, -1, 1.0f, 0.4f);
    shade.rgba[3] = alpha;
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    shade.Display();
    glEnable(GL_TEXTURE_2D);
}

void DrawCentred(const char* text, int centreX, int y, int size, const float* colour)
{
    DrawWords(text, centreX - WordsWidth(text, size) / 2, y, size, colour);
}

// A count with its right edge at right.
void DrawNumber(int n, int right, int y, int size, const float* colour)
{
    char digits[15] = {0};
    int len = 0;
    NumToString(n, digits, len);
    DrawTextA(digits, right - len * size, y, size, colour);
}

}  // namespace

void DrawWords(const char* text, int x, int y, int size, const float* colour)
{
    char word[64];
    int len = 0;
    for (const char* p = text;; p++) {
        if (*p == ' ' || *p == 0) {
            word[len] = 0;
            if (len > 0) DrawTextA(word, x, y, size, colour);
            x += (len + 1) * size;
            len = 0;
            if (*p == 0) return;
        } else if (len < (int)sizeof word - 1) {
            word[len++] = *p;
        }
    }
}

void DrawGameOverBanner(int points, int rank)
{
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    const GameOverLayout l = LayOutGameOver(w, h);
    Shade(0.5f, w, h);
    DrawCentred("GAME OVER", l.centreX, l.titleY, l.titleSize, kOverlayGrey);
    char digits[15] = {0};
    int len = 0;
    NumToString(points, digits, len);
    DrawCentred(digits, l.centreX, l.pointsY, l.pointsSize, kOverlayHover);
    if (rank == 1) {
        DrawCentred("NEW RECORD", l.centreX, l.rankY, l.rankSize, kOverlayHover);
    } else if (rank > 1) {
        char words[16] = "RANK ";
        NumToString(rank, words + 5, len);
        DrawCentred(words, l.centreX, l.rankY, l.rankSize, kOverlayGrey);
    }
}

void DrawHiScoreTable(const HiScoreTable& table, int newest)
{
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    Shade(0.75f, w, h);

    int pointsDigits = 1, turnsDigits = 1;
    for (int i = 0; i < table.count; i++) {
        if (DigitCount(table.entries[i].points) > pointsDigits)
            pointsDigits = DigitCount(table.entries[i].points);
        if (DigitCount(table.entries[i].turns) > turnsDigits)
            turnsDigits = DigitCount(table.entries[i].turns);
    }
    const HiScoreTableLayout l = LayOutHiScoreTable(w, h, pointsDigits, turnsDigits);
    const int s = l.size;
    DrawCentred("HIGH SCORES", w / 2, l.titleY, l.titleSize, kOverlayGrey);
    DrawTextA("POINTS", l.pointsRight - WordsWidth("POINTS", s), l.headerY, s, kOverlayGrey);
    DrawTextA("DATE", l.dateLeft, l.headerY, s, kOverlayGrey);
    DrawTextA("TURNS", l.turnsRight - WordsWidth("TURNS", s), l.headerY, s, kOverlayGrey);
    if (table.count == 0) DrawCentred("NO GAMES YET", w / 2, l.LineY(0), s, kOverlayGrey);

    for (int i = 0; i < table.count; i++) {
        const HiScoreEntry& e = table.entries[i];
        const float* colour = i == newest ? kOverlayHover : kOverlayGrey;
        const int y = l.LineY(i);
        DrawNumber(i + 1, l.rankRight, y, s, colour);
        DrawNumber(e.points, l.pointsRight, y, s, colour);
        DrawNumber(e.date, l.dateLeft + 8 * s, y, s, colour);
        DrawNumber(e.turns, l.turnsRight, y, s, colour);
    }
}
