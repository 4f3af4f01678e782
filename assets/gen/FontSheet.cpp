// FontSheet.cpp -- the overlay font's sheet: the glyphs of core/GlyphSheet.h rendered from the
// bold face, white on black (the overlay blends a glyph's brightness as its coverage), and the
// hollow box that stands for every character the font lacks.
#include "FontSheet.h"

#include "core/GlyphSheet.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace gen {
namespace {

// Within a glyph's square: the ink box the capitals and digits are sized for, 4 texels in from
// each edge, and the rows any ink may use (accents above the capitals, descenders below).
const int kSide = kGlyphSquareSide;
const int kMargin = 4;
const int kInner = kSide - 2 * kMargin;
const int kInkTop = 1, kInkBottom = kSide - 1;

// Glyphs follow each other a whole square apart, so they are drawn a little wider than the
// face's own proportions (up to the ink box) to keep words from looking spaced out.
const float kWiden = 1.22f;

int Widened(int width) { return std::min(int(std::lround(width * kWiden)), kInner); }

// The largest size whose capitals and digits, centred in the square, leave room for the tail of
// the Q within the ink box. Letters too wide for the box (M, W) are narrowed to it rather than
// shrinking the whole font. Leaves the face at that size; returns the capitals' height.
int ChooseSize(const Font& face)
{
    Font& f = const_cast<Font&>(face);
    int capHeight = 0;
    GlyphBitmap g;
    for (int size = 44; size > 8; --size) {
        f.SetPixelSize(size);
        int descent = 0;
        capHeight = 0;
        for (char32_t c = 0; c < 128; ++c) {
            if (ClassicGlyphIndex(c) < 0) continue;
            face.Render(c, g);
            capHeight = std::max(capHeight, g.top);
            descent = std::max(descent, g.rows - g.top);
        }
        if (capHeight <= kInner - 4 && (kSide + capHeight) / 2 + descent <= kSide - kMargin) break;
    }
    return capHeight;
}

// Draws a rendered glyph into the square whose top-left texel is (left, top), on the baseline,
// centred and widened. False when its ink would leave the rows ink may use.
bool DrawGlyph(Image& sheet, const GlyphBitmap& g, int left, int top, int baseline)
{
    const int w = Widened(g.width);
    const int ox = left + (kSide - w) / 2;
    const int oy = top + baseline - g.top;
    if (g.rows > 0 && (oy < top + kInkTop || oy + g.rows > top + kInkBottom)) return false;
    for (int y = 0; y < g.rows; ++y)
        for (int x = 0; x < w; ++x) {
            // Area-average the glyph's columns onto the (possibly narrower) sheet columns.
            float x0 = float(x) * g.width / w, x1 = float(x + 1) * g.width / w, k = 0;
            for (int sx = int(x0); sx < g.width && float(sx) < x1; ++sx) {
                float part = std::min(x1, float(sx + 1)) - std::max(x0, float(sx));
                k += part * g.coverage[size_t(y) * g.width + sx] / 255.0f;
            }
            k /= (x1 - x0);
            sheet.At(ox + x, oy + y) = MakeRgb(k, k, k);
        }
    return true;
}

// The placeholder: a hollow box as high as the capitals, on the baseline, its strokes half as
// thick as the face's upright stem (the I), so that it reads as no letter of the font.
void DrawPlaceholder(Image& sheet, int left, int top, int baseline, int capHeight, const Font& face)
{
    GlyphBitmap stem;
    face.Render(U'I', stem);
    const int stroke = std::max(2, Widened(stem.width) / 2);
    const int w = Widened(capHeight * 3 / 4);
    const int x0 = left + (kSide - w) / 2, y0 = top + baseline - capHeight;
    for (int y = 0; y < capHeight; ++y)
        for (int x = 0; x < w; ++x)
            if (x < stroke || x >= w - stroke || y < stroke || y >= capHeight - stroke)
                sheet.At(x0 + x, y0 + y) = MakeRgb(1, 1, 1);
}

}  // namespace

bool FontSheetPicture(const Font& face, Image& sheet, std::string& error)
{
    sheet = Image(kGlyphSheetWidth, kGlyphSheetHeight, MakeRgb(0, 0, 0));
    const int capHeight = ChooseSize(face);
    const int baseline = (kSide + capHeight) / 2;
    GlyphBitmap g;
    for (char32_t c = kFontAsciiFirst; c <= kFontLatinLast; ++c) {
        if (!FontHolds(c)) continue;
        const int cell = GlyphCell(c);
        char name[16];
        std::snprintf(name, sizeof name, "U+%04X", unsigned(c));
        if (!face.Has(c) || !face.Render(c, g)) {
            error = std::string("the font's face has no glyph for ") + name;
            return false;
        }
        if (!DrawGlyph(sheet, g, GlyphSquareLeft(cell), GlyphSquareTop(cell), baseline)) {
            error = std::string("the glyph of ") + name + " is too tall for its square";
            return false;
        }
    }
    DrawPlaceholder(sheet, GlyphSquareLeft(kPlaceholderCell), GlyphSquareTop(kPlaceholderCell), baseline, capHeight,
                    face);
    return true;
}

}  // namespace gen
