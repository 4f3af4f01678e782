// HelpLayout.h -- where the help page and the first start's hint stand at a client size, in
// overlay pixels (origin top-left, y down): the page's title, its rules wrapped into lines, its
// keys in two columns and its last line on a panel centred in the window; the hint under the
// board. The drawing reads it, and so do the tests.
#pragma once

// The page's texts, UTF-8, as the flow gives them.
struct HelpPage {
    const char* title;
    const char* const* rules;  // sentences; each is wrapped into lines of its own
    int ruleCount;
    const char* const (*keys)[2];  // a key (or keys) and what it does
    int keyCount;
    const char* footer;  // the last line: how the page closes
};

// What a piece of the page is, for its colour.
enum HelpRole : int {
    HELP_TITLE,
    HELP_BULLET,  // the mark in front of a rule
    HELP_RULE,
    HELP_KEY,
    HELP_ACTION,
    HELP_FOOTER
};

// One line of text to draw: `length` bytes from `text` (never a character cut), its top-left
// corner and glyph size.
struct HelpPiece {
    const char* text;
    int length;
    int x, y, size;
    int role;
};

const int kHelpWrapGlyphs = 44;   // the longest line of a rule, its mark and indent included
const int kHelpPieceBytes = 255;  // no piece is longer; a longer text is cut before a character
const int kHelpPiecesMax = 128;   // pieces beyond these are left out

struct HelpLayout {
    int size;  // glyph size of the rules and the keys; the title is half as large again
    int lineStep;
    int panelLeft, panelTop, panelRight, panelBottom;
    int count;
    HelpPiece pieces[kHelpPiecesMax];
};

// Lays the page out for a client area of w x h: the glyph size the largest that lets the whole
// page, with the panel's margin of a glyph, take at most 0.9 of the width and of the height. The
// keys' column is as wide as the widest key, the actions start two glyphs after it.
HelpLayout LayOutHelp(const HelpPage& page, int w, int h);

// Breaks text into lines of at most maxGlyphs glyphs at its spaces: the spaces at a break are
// dropped, a word longer than a line stands alone on one (cut before a character where it is
// longer than kHelpPieceBytes). Fills up to maxLines starts (byte offsets) and byte lengths;
// returns the number of lines.
int WrapText(const char* text, int maxGlyphs, int* starts, int* lengths, int maxLines);

// The first start's hint, a line of `glyphs` glyphs: centred under the board's part of the
// window, near its bottom edge.
struct HelpHintLayout {
    int x, y, size;
};
HelpHintLayout LayOutHelpHint(int w, int h, int glyphs);
