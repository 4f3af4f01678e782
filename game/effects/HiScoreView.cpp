// HiScoreView.cpp -- the game-over banner and the high-score table, drawn with the overlay's
// font over a darkened frame.
#include "effects/HiScoreView.h"

#include "core/Globals.h"
#include "core/GlyphSheet.h"
#include "effects/Overlay.h"
#include "render/HiScoreLayout.h"
#include "render/OverlayLayout.h"

#include <cstdio>

namespace {

// The words of the banner and the table.
const char* const kGameOverWords = "GAME OVER";
const char* const kNewRecordWords = "NEW RECORD";
const char* const kRankWord = "RANK";
const char* const kTableTitle = "HIGH SCORES";
const char* const kNameHeader = "NAME";
const char* const kPointsHeader = "POINTS";
const char* const kDateHeader = "DATE";
const char* const kTurnsHeader = "TURNS";
const char* const kNoGamesWords = "NO GAMES YET";

void DrawCentred(const char* text, int centreX, int y, int size, const float* colour)
{
    DrawTextA(text, centreX - WordsWidth(text, size) / 2, y, size, colour);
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

void DrawGameOverBanner(int points, int rank)
{
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    const GameOverLayout l = LayOutGameOver(w, h);
    DarkenFrame(0.5f);
    DrawCentred(kGameOverWords, l.centreX, l.titleY, l.titleSize, kOverlayGrey);
    char digits[15] = {0};
    int len = 0;
    NumToString(points, digits, len);
    DrawCentred(digits, l.centreX, l.pointsY, l.pointsSize, kOverlayHover);
    if (rank == 1) {
        DrawCentred(kNewRecordWords, l.centreX, l.rankY, l.rankSize, kOverlayHover);
    } else if (rank > 1) {
        char number[15] = {0}, words[64];
        NumToString(rank, number, len);
        std::snprintf(words, sizeof words, "%s %s", kRankWord, number);
        DrawCentred(words, l.centreX, l.rankY, l.rankSize, kOverlayGrey);
    }
}

void DrawHiScoreTable(const HiScoreTable& table, int newest, const char* notice)
{
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    DarkenFrame(0.75f);

    int pointsDigits = 1, turnsDigits = 1, nameGlyphs = 0;
    for (int i = 0; i < table.count; i++) {
        const HiScoreEntry& e = table.entries[i];
        if (DigitCount(e.points) > pointsDigits) pointsDigits = DigitCount(e.points);
        if (DigitCount(e.turns) > turnsDigits) turnsDigits = DigitCount(e.turns);
        if (GlyphCount(e.name) > nameGlyphs) nameGlyphs = GlyphCount(e.name);
    }
    const HiScoreTableLayout l =
        LayOutHiScoreTable(w, h, pointsDigits, turnsDigits, nameGlyphs, notice ? GlyphCount(notice) : 0);
    DrawPanel(l.panelLeft, l.panelTop, l.panelRight, l.panelBottom);
    const int s = l.size;
    DrawCentred(kTableTitle, w / 2, l.titleY, l.titleSize, kOverlayGrey);
    DrawTextA(kNameHeader, l.nameLeft, l.headerY, s, kOverlayGrey);
    DrawTextA(kPointsHeader, l.pointsRight - WordsWidth(kPointsHeader, s), l.headerY, s, kOverlayGrey);
    DrawTextA(kDateHeader, l.dateLeft, l.headerY, s, kOverlayGrey);
    DrawTextA(kTurnsHeader, l.turnsRight - WordsWidth(kTurnsHeader, s), l.headerY, s, kOverlayGrey);
    if (table.count == 0) DrawCentred(kNoGamesWords, w / 2, l.LineY(0), s, kOverlayGrey);

    for (int i = 0; i < table.count; i++) {
        const HiScoreEntry& e = table.entries[i];
        const float* colour = i == newest ? kOverlayHover : kOverlayGrey;
        const int y = l.LineY(i);
        DrawNumber(i + 1, l.rankRight, y, s, colour);
        DrawTextA(e.name, l.nameLeft, y, s, colour);
        DrawNumber(e.points, l.pointsRight, y, s, colour);
        char date[11];
        HiScoreDateText(e.date, date);
        DrawTextA(date, l.dateLeft, y, s, colour);
        DrawNumber(e.turns, l.turnsRight, y, s, colour);
    }
    if (notice) DrawTextA(notice, l.noticeLeft, l.noticeY, l.noticeSize, kOverlayHover);
}
