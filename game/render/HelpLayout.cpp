// HelpLayout.cpp -- the help page's lines and the hint's place: wrapping the rules, the two
// columns of keys, and the one glyph size that makes the page fit the window.
#include "render/HelpLayout.h"

#include "core/GlyphSheet.h"
#include "render/OverlayLayout.h"

#include <cstring>

namespace {

// Glyphs of the bytes [from, to): the span ends before a character, never inside one.
int SpanGlyphs(const char* from, const char* to)
{
    int n = 0;
    for (const char* p = from; p < to && *p; n++) NextCharacter(p);
    return n;
}

// The end of the longest run of whole characters from `from` that is at most kHelpPieceBytes
// long and does not pass `to`.
const char* CutEnd(const char* from, const char* to)
{
    const char* end = from;
    for (const char* p = from; p < to && *p;) {
        NextCharacter(p);
        if (p - from > kHelpPieceBytes) break;
        end = p;
    }
    return end;
}

// A whole text as one piece, cut where it is too long.
int PieceLength(const char* text) { return (int)(CutEnd(text, text + std::strlen(text)) - text); }

const char kBullet[] = "\xC2\xB7";  // the middle dot
const int kBulletGlyphs = 2;        // the mark and a space before the rule's text

}  // namespace

int WrapText(const char* text, int maxGlyphs, int* starts, int* lengths, int maxLines)
{
    int n = 0;
    const char* p = text;
    while (n < maxLines) {
        while (*p == ' ') p++;
        if (!*p) break;
        const char* lineStart = p;
        const char* lineEnd = nullptr;
        int lineGlyphs = 0;
        for (const char* q = p;;) {
            const char* w = q;
            int wordGlyphs = 0;
            while (*w && *w != ' ') {
                NextCharacter(w);
                wordGlyphs++;
            }
            const int spaces = lineEnd ? (int)(q - lineEnd) : 0;
            const int glyphs = lineGlyphs + spaces + wordGlyphs;
            if (lineEnd && (glyphs > maxGlyphs || w - lineStart > kHelpPieceBytes)) break;
            lineEnd = w;
            lineGlyphs = glyphs;
            while (*q && *q != ' ') q++;
            while (*q == ' ') q++;
            if (!*q) break;
        }
        // A single word too long for a piece: its first part now, the rest on the next line.
        if (lineEnd - lineStart > kHelpPieceBytes) lineEnd = CutEnd(lineStart, lineEnd);
        starts[n] = (int)(lineStart - text);
        lengths[n] = (int)(lineEnd - lineStart);
        n++;
        p = lineEnd;
    }
    return n;
}

HelpLayout LayOutHelp(const HelpPage& page, int w, int h)
{
    HelpLayout l;
    l.count = 0;

    // The rules' lines first, to know how many there are and the widest.
    const int kMaxRuleLines = 64;
    struct RuleLine {
        const char* text;
        int length;
        bool first;
    } rules[kMaxRuleLines];
    int nRules = 0, ruleWidth = 0;
    for (int i = 0; i < page.ruleCount && nRules < kMaxRuleLines; i++) {
        int starts[kMaxRuleLines], lengths[kMaxRuleLines];
        const int n = WrapText(page.rules[i], kHelpWrapGlyphs - kBulletGlyphs, starts, lengths, kMaxRuleLines - nRules);
        for (int k = 0; k < n; k++) {
            rules[nRules] = {page.rules[i] + starts[k], lengths[k], k == 0};
            const int glyphs = kBulletGlyphs + SpanGlyphs(rules[nRules].text, rules[nRules].text + lengths[k]);
            if (glyphs > ruleWidth) ruleWidth = glyphs;
            nRules++;
        }
    }
    int keyWidth = 0, actionWidth = 0;
    for (int i = 0; i < page.keyCount; i++) {
        const int k = SpanGlyphs(page.keys[i][0], page.keys[i][0] + PieceLength(page.keys[i][0]));
        const int a = SpanGlyphs(page.keys[i][1], page.keys[i][1] + PieceLength(page.keys[i][1]));
        if (k > keyWidth) keyWidth = k;
        if (a > actionWidth) actionWidth = a;
    }
    const int titleGlyphs = SpanGlyphs(page.title, page.title + PieceLength(page.title));
    const int footerGlyphs = SpanGlyphs(page.footer, page.footer + PieceLength(page.footer));

    // Widths in glyphs of the size s (the title's count half as much again), heights in quarters
    // of s: the title 6, a gap of 4 after it, 5 a line, a gap of 4 after the rules and after the
    // keys, the last line 4, and the panel's margin of 4 above and below.
    int width = ruleWidth;
    if (keyWidth + 2 + actionWidth > width) width = keyWidth + 2 + actionWidth;
    if ((titleGlyphs * 3 + 1) / 2 > width) width = (titleGlyphs * 3 + 1) / 2;
    if (footerGlyphs > width) width = footerGlyphs;
    const int quarters = 4 + 6 + 4 + 5 * nRules + 4 + 5 * page.keyCount + 4 + 4 + 4;
    const int byWidth = w * 9 / 10 / (width + 2), byHeight = h * 9 / 10 * 4 / quarters;
    const int s = byWidth < byHeight ? (byWidth > 1 ? byWidth : 1) : (byHeight > 1 ? byHeight : 1);
    l.size = s;
    l.lineStep = s * 5 / 4;

    const int titleSize = s * 3 / 2;
    const int height = (s + titleSize + s + nRules * l.lineStep + s + page.keyCount * l.lineStep + s + s + s);
    l.panelTop = (h - height) / 2 > 0 ? (h - height) / 2 : 0;
    l.panelBottom = l.panelTop + height;
    const int left = (w - width * s) / 2;
    l.panelLeft = left - s;
    l.panelRight = w - l.panelLeft;

    auto add = [&](const char* text, int length, int x, int y, int size, int role) {
        if (l.count < kHelpPiecesMax) l.pieces[l.count++] = HelpPiece{text, length, x, y, size, role};
    };
    int y = l.panelTop + s;
    add(page.title, PieceLength(page.title), (w - titleGlyphs * titleSize) / 2, y, titleSize, HELP_TITLE);
    y += titleSize + s;
    for (int i = 0; i < nRules; i++, y += l.lineStep) {
        if (rules[i].first) add(kBullet, (int)sizeof kBullet - 1, left, y, s, HELP_BULLET);
        add(rules[i].text, rules[i].length, left + kBulletGlyphs * s, y, s, HELP_RULE);
    }
    y += s;
    for (int i = 0; i < page.keyCount; i++, y += l.lineStep) {
        add(page.keys[i][0], PieceLength(page.keys[i][0]), left, y, s, HELP_KEY);
        add(page.keys[i][1], PieceLength(page.keys[i][1]), left + (keyWidth + 2) * s, y, s, HELP_ACTION);
    }
    y += s;
    add(page.footer, PieceLength(page.footer), (w - footerGlyphs * s) / 2, y, s, HELP_FOOTER);
    return l;
}

HelpHintLayout LayOutHelpHint(int w, int h, int glyphs)
{
    HelpHintLayout l;
    // As "GAME OVER" stands, centred on the board's part of the window, left of the counters.
    const int centre = ScreenFraction(0.39f, w);
    const int widest = ScreenFraction(0.74f, w) / (glyphs > 0 ? glyphs : 1);
    l.size = h / 30 < widest ? h / 30 : widest;
    if (l.size < 1) l.size = 1;
    l.x = centre - glyphs * l.size / 2;
    if (l.x < 0) l.x = 0;
    l.y = ScreenFraction(0.93f, h) - l.size / 2;
    return l;
}
