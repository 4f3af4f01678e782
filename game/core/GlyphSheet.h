// GlyphSheet.h -- the overlay font's sheet ("Tex/Textx.bmp"): which characters it holds, the cell
// of each and where a cell lies in the picture, and the reading of a UTF-8 text into the glyphs
// drawn. Header only: the asset generator draws the sheet after it, the overlay cuts it after it,
// and the tests check both against it.
#pragma once

// The font holds the printable ASCII characters (space to '~'), the Latin-1 letters and signs
// (U+00A0-U+00FF) and Latin Extended-A (U+0100-U+017F); every other character, and every byte
// that does not belong to a well-formed UTF-8 sequence, draws as the placeholder, a hollow box.
//
// The picture is 1024 x 1024 texels. Its cells stand 24 to a row in 17 rows from the top-left
// corner (320 of the 408 are used, the rest is black); a cell is 42 texels wide and 58 high. On
// screen a glyph is the square of its cell's middle 42 x 42 texels, rows 8 to 49 of the cell:
// the cell of the font's first sheet, so that capitals and digits keep their size and place. The
// 8 black rows above and below the square keep the glyphs apart, so that neither an accent nor a
// descender nor the sampling of a small mipmap reaches another glyph.
//
// A-Z and 0-9 keep their places of that first sheet of 6 x 6 cells (A-F, G-L, M-R, S-X, Y Z 0-3,
// 4-9 in the top-left 6 x 6 cells), and with rows 58 texels apart their squares stand where those
// cells stood, modulo 8 texels. The mipmaps the texture loader builds, down to an eighth, then
// average the same texels as before: capitals and digits look as they did at every size down to
// about 7 pixels a glyph. The other characters follow in the order of their code points, in rows
// 0-5 from column 6 on, then in whole rows; the placeholder comes last.

const int kGlyphSheetWidth = 1024, kGlyphSheetHeight = 1024;  // texels
const int kGlyphColumns = 24, kGlyphRows = 17;
const int kGlyphCellWidth = 42, kGlyphCellHeight = 58;
const int kGlyphSquareTop = 8;    // the first row of a cell's square
const int kGlyphSquareSide = 42;  // the square drawn on screen, size x size pixels
const int kClassicGlyphSide = 6;  // the cells of A-Z and 0-9: the top-left 6 x 6

// The held characters, in two runs of code points.
const char32_t kFontAsciiFirst = 0x20, kFontAsciiLast = 0x7E;
const char32_t kFontLatinFirst = 0xA0, kFontLatinLast = 0x17F;

// What a bad byte reads as: the replacement character, which the font does not hold.
const char32_t kBadByte = 0xFFFD;

inline constexpr bool FontHolds(char32_t c)
{
    return (c >= kFontAsciiFirst && c <= kFontAsciiLast) || (c >= kFontLatinFirst && c <= kFontLatinLast);
}

// A-Z as 0-25 and 0-9 as 26-35, the numbering of the old six-by-six sheet; -1 for the others.
inline constexpr int ClassicGlyphIndex(char32_t c)
{
    if (c >= 'A' && c <= 'Z') return (int)(c - 'A');
    if (c >= '0' && c <= '9') return 26 + (int)(c - '0');
    return -1;
}

// The place of a held character other than A-Z and 0-9 among those others, in code order.
inline constexpr int OtherGlyphIndex(char32_t c)
{
    if (c >= kFontAsciiFirst && c <= kFontAsciiLast)
        return (int)(c - kFontAsciiFirst) - (c > '9' ? 10 : 0) - (c > 'Z' ? 26 : 0);
    return (int)(kFontAsciiLast - kFontAsciiFirst + 1) - 36 + (int)(c - kFontLatinFirst);
}
// How many others there are; the placeholder comes after them.
const int kOtherGlyphs = (int)(kFontAsciiLast - kFontAsciiFirst + 1) - 36 + (int)(kFontLatinLast - kFontLatinFirst + 1);

// The cell of the k-th of the others: beside the classic block first, then in whole rows.
inline constexpr int OtherGlyphCell(int k)
{
    const int beside = kGlyphColumns - kClassicGlyphSide;
    if (k < kClassicGlyphSide * beside) return (k / beside) * kGlyphColumns + kClassicGlyphSide + k % beside;
    return kClassicGlyphSide * kGlyphColumns + (k - kClassicGlyphSide * beside);
}

const int kPlaceholderCell = OtherGlyphCell(kOtherGlyphs);

// The cell (row * kGlyphColumns + column) that draws character c.
inline constexpr int GlyphCell(char32_t c)
{
    const int classic = ClassicGlyphIndex(c);
    if (classic >= 0) return (classic / kClassicGlyphSide) * kGlyphColumns + classic % kClassicGlyphSide;
    return FontHolds(c) ? OtherGlyphCell(OtherGlyphIndex(c)) : kPlaceholderCell;
}

// Top-left texel of a cell's square, counted from the top-left corner of the picture.
inline constexpr int GlyphSquareLeft(int cell) { return (cell % kGlyphColumns) * kGlyphCellWidth; }
inline constexpr int GlyphSquareTop(int cell) { return (cell / kGlyphColumns) * kGlyphCellHeight + kGlyphSquareTop; }

static_assert(kGlyphColumns * kGlyphCellWidth <= kGlyphSheetWidth && kGlyphRows * kGlyphCellHeight <= kGlyphSheetHeight,
              "the grid fits the picture");
static_assert(kPlaceholderCell < kGlyphColumns * kGlyphRows, "every character has a cell");
static_assert((kGlyphCellHeight - kGlyphSquareSide) % 8 == 0 && kGlyphSquareTop % 8 == 0 && kGlyphCellWidth == 42,
              "the squares of A-Z and 0-9 stand where the old cells stood, modulo 8 texels");

// Reads the character at p (not the terminating zero) and moves p past it. A byte that does not
// begin a well-formed sequence -- a continuation byte on its own, the lead of an overlong form,
// of a surrogate or of a code point beyond U+10FFFF, a lead whose sequence is cut short by the
// end of the text or by another character -- reads alone, as kBadByte; the bytes after it are
// read afresh. Nothing past the terminating zero is read: a continuation byte is never 0.
inline char32_t NextCharacter(const char*& p)
{
    const unsigned char* s = (const unsigned char*)p;
    const unsigned char b = s[0];
    int more = 0;
    char32_t c = 0;
    unsigned char low = 0x80, high = 0xBF;  // the range of the first continuation byte
    if (b < 0x80) {
        p++;
        return b;
    } else if (b >= 0xC2 && b <= 0xDF) {
        more = 1, c = b & 0x1F;
    } else if (b >= 0xE0 && b <= 0xEF) {
        more = 2, c = b & 0x0F;
        if (b == 0xE0) low = 0xA0;   // below: an overlong form
        if (b == 0xED) high = 0x9F;  // above: a surrogate
    } else if (b >= 0xF0 && b <= 0xF4) {
        more = 3, c = b & 0x07;
        if (b == 0xF0) low = 0x90;   // below: an overlong form
        if (b == 0xF4) high = 0x8F;  // above: beyond U+10FFFF
    } else {
        p++;  // a continuation byte, C0 and C1 (overlong forms of ASCII), F5-FF
        return kBadByte;
    }
    for (int i = 1; i <= more; i++) {
        const unsigned char k = s[i];
        if (k < low || k > high) {
            p++;
            return kBadByte;
        }
        c = c << 6 | (k & 0x3F);
        low = 0x80, high = 0xBF;
    }
    p += 1 + more;
    return c;
}

// How many glyphs a text draws, each one glyph size wide: one per character, one per bad byte.
inline int GlyphCount(const char* text)
{
    int n = 0;
    for (const char* p = text; *p; n++) NextCharacter(p);
    return n;
}
