// HiScoreView.cpp -- the game-over banner and the high-score table, drawn with the overlay's
// font over a darkened frame.
#include "effects/HiScoreView.h"

#include "core/Globals.h"
#include "core/GlyphSheet.h"
#include "core/Text.h"
#include "effects/Overlay.h"
#include "render/HiScoreLayout.h"
#include "render/OverlayLayout.h"

#include <cstdio>

// The words of the banner and the table, in English: the message ids of the player's language.
const char* const kGameOverWords = N_("GAME OVER");
const char* const kNewRecordWords = N_("NEW RECORD");
// TRANSLATORS: the place of the ended game in the high-score table, followed by its number.
const char* const kRankWord = N_("RANK");
const char* const kTableTitle = N_("HIGH SCORES");
// TRANSLATORS: the high-score table's columns: the player's name, the points, the date, the turns.
const char* const kNameHeader = N_("NAME");
const char* const kPointsHeader = N_("POINTS");
const char* const kDateHeader = N_("DATE");
const char* const kTurnsHeader = N_("TURNS");
const char* const kNoGamesWords = N_("NO GAMES YET");

namespace {

// Both widths count glyphs, so a column holds its longest entry and its header: points of at most
// 4 digits under a 6-glyph header give 6.
int Widest(int n, const char* words) { return GlyphCount(words) > n ? GlyphCount(words) : n; }

void DrawCentred(const char* text, int centreX, int y, int size, const float* colour)
{
    // Half the text's width goes left of the centre. It is measured on the translated words, so
    // each language stays centred.
    DrawTextA(text, centreX - WordsWidth(text, size) / 2, y, size, colour);
}

// A count with its right edge at right.
void DrawNumber(int n, int right, int y, int size, const float* colour)
{
    // NumToString writes no terminating zero, so the zeroed buffer supplies it. An int has at most
    // 10 digits, which 15 bytes hold with room to spare.
    char digits[15] = {0};
    int len = 0;
    NumToString(n, digits, len);
    // Each digit is one glyph and a glyph is size pixels wide: 3 digits of size 20 with right at
    // 500 start at 440.
    DrawTextA(digits, right - len * size, y, size, colour);
}

}  // namespace

void DrawGameOverBanner(int points, int rank)
{
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    const char* title = _(kGameOverWords);
    // The layout gets the length of the translated title, not of the English one, since a longer
    // word needs more room.
    const GameOverLayout l = LayOutGameOver(w, h, GlyphCount(title));
    DarkenFrame(0.5f);
    DrawCentred(title, l.centreX, l.titleY, l.titleSize, kOverlayGrey);
    char digits[15] = {0};
    int len = 0;
    NumToString(points, digits, len);
    DrawCentred(digits, l.centreX, l.pointsY, l.pointsSize, kOverlayHover);
    // A rank of 0 or below passes both branches, and the banner ends with the points.
    if (rank == 1) {
        DrawCentred(_(kNewRecordWords), l.centreX, l.rankY, l.rankSize, kOverlayHover);
    } else if (rank > 1) {
        // The rank needs a zeroed buffer of its own: written over the points in digits, a rank of
        // 3 after 1250 points would read "3250".
        char number[15] = {0}, words[64];
        NumToString(rank, number, len);
        std::snprintf(words, sizeof words, "%s %s", _(kRankWord), number);
        DrawCentred(words, l.centreX, l.rankY, l.rankSize, kOverlayGrey);
    }
}

void DrawHiScoreTable(const HiScoreTable& table, int newest, const char* notice)
{
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    DarkenFrame(0.75f);

    // The digit counts start at 1 and the names at 0, so an empty table still gives the layout
    // usable widths; the headers then widen them.
    int pointsDigits = 1, turnsDigits = 1, nameGlyphs = 0;
    for (int i = 0; i < table.count; i++) {
        const HiScoreEntry& e = table.entries[i];
        if (DigitCount(e.points) > pointsDigits) pointsDigits = DigitCount(e.points);
        if (DigitCount(e.turns) > turnsDigits) turnsDigits = DigitCount(e.turns);
        if (GlyphCount(e.name) > nameGlyphs) nameGlyphs = GlyphCount(e.name);
    }
    // The columns as wide as their headers in the player's language, too.
    const char* nameHeader = _(kNameHeader);
    const char* pointsHeader = _(kPointsHeader);
    const char* dateHeader = _(kDateHeader);
    const char* turnsHeader = _(kTurnsHeader);
    // A null notice is passed as 0 glyphs and is never measured.
    const HiScoreTableLayout l =
        LayOutHiScoreTable(w, h, Widest(pointsDigits, pointsHeader), Widest(turnsDigits, turnsHeader),
                           Widest(nameGlyphs, nameHeader), notice ? GlyphCount(notice) : 0);
    DrawPanel(l.panelLeft, l.panelTop, l.panelRight, l.panelBottom);
    const int s = l.size;
    DrawCentred(_(kTableTitle), w / 2, l.titleY, l.titleSize, kOverlayGrey);
    DrawTextA(nameHeader, l.nameLeft, l.headerY, s, kOverlayGrey);
    // The headers of the number columns end at the same right edge as the numbers below them, so
    // their start is found by subtracting their width.
    DrawTextA(pointsHeader, l.pointsRight - WordsWidth(pointsHeader, s), l.headerY, s, kOverlayGrey);
    DrawTextA(dateHeader, l.dateLeft, l.headerY, s, kOverlayGrey);
    DrawTextA(turnsHeader, l.turnsRight - WordsWidth(turnsHeader, s), l.headerY, s, kOverlayGrey);
    // The message takes the line of the first entry, which is free because the loop below does not
    // run for an empty table.
    if (table.count == 0) DrawCentred(_(kNoGamesWords), w / 2, l.LineY(0), s, kOverlayGrey);

    for (int i = 0; i < table.count; i++) {
        const HiScoreEntry& e = table.entries[i];
        // With newest at -1 no index matches, and every line stays grey.
        const float* colour = i == newest ? kOverlayHover : kOverlayGrey;
        const int y = l.LineY(i);
        // The rank is the entry's position counted from 1; the lines are drawn in the order the
        // table holds them.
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
