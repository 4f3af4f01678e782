// Font.cpp -- FreeType glyph rendering (anti-aliased, hinted) into coverage boxes.
#include "Font.h"

#include <ft2build.h>
#include FT_FREETYPE_H

namespace gen {

// Turns characters into 8-bit coverage boxes with FreeType, then measures them or blends them into
// an Image. Open has to succeed first, then SetPixelSize, because the size is state in the face
// that Render, TextWidth and Draw share.
Font::~Font()
{
    // The face goes first: FT_Done_FreeType also destroys the library's remaining faces.
    if (face_) FT_Done_Face(FT_Face(face_));
    if (library_) FT_Done_FreeType(FT_Library(library_));
}

bool Font::Open(const std::string& path)
{
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) return false;
    // Stored before the face is tried, so the destructor frees it even if loading fails.
    library_ = lib;
    FT_Face face = nullptr;
    if (FT_New_Face(lib, path.c_str(), 0, &face) != 0) return false;
    face_ = face;
    return true;
}

bool Font::SetPixelSize(int px) { return face_ && FT_Set_Pixel_Sizes(FT_Face(face_), 0, FT_UInt(px)) == 0; }

// Index 0 means the missing glyph, which Render can still draw successfully.
bool Font::Has(char32_t ch) const { return face_ && FT_Get_Char_Index(FT_Face(face_), FT_ULong(ch)) != 0; }

bool Font::Render(char32_t ch, GlyphBitmap& out) const
{
    if (!face_) return false;
    FT_Face face = FT_Face(face_);
    if (FT_Load_Char(face, FT_ULong(ch), FT_LOAD_RENDER) != 0) return false;
    const FT_Bitmap& bm = face->glyph->bitmap;
    out.width = int(bm.width);
    out.rows = int(bm.rows);
    out.left = face->glyph->bitmap_left;
    out.top = face->glyph->bitmap_top;
    // Advances are 26.6 fixed point: 640 >> 6 gives 10 pixels.
    out.advance = int(face->glyph->advance.x >> 6);
    out.coverage.assign(size_t(out.width) * out.rows, 0);
    // Source rows lie pitch bytes apart, perhaps padded; the copy packs them to width.
    for (int y = 0; y < out.rows; ++y)
        for (int x = 0; x < out.width; ++x) out.coverage[size_t(y) * out.width + x] = bm.buffer[y * bm.pitch + x];
    return true;
}

// Each byte is one code point; uint8_t keeps 0xE9 at 233 instead of sign-extending it.
int Font::TextWidth(const std::string& text) const
{
    int w = 0;
    GlyphBitmap g;
    for (char ch : text)
        if (Render(char32_t(uint8_t(ch)), g)) w += g.advance;
    return w;
}

void Font::Draw(Image& img, const std::string& text, int x, int y, const Rgba& c) const
{
    GlyphBitmap g;
    for (char ch : text) {
        if (!Render(char32_t(uint8_t(ch)), g)) continue;
        for (int j = 0; j < g.rows; ++j)
            for (int i = 0; i < g.width; ++i) {
                // top counts upward, rows downward: y = 206 and top = 34 start at row 172.
                int px = x + g.left + i, py = y - g.top + j;
                if (px < 0 || py < 0 || px >= img.width || py >= img.height) continue;
                float k = g.coverage[size_t(j) * g.width + i] / 255.0f * c.a;
                Rgba& p = img.At(px, py);
                p.r = Mix(p.r, c.r, k);
                p.g = Mix(p.g, c.g, k);
                p.b = Mix(p.b, c.b, k);
                // Source-over alpha: k = 0.5 over 0.5 gives 0.75.
                p.a = k + p.a * (1 - k);
            }
        x += g.advance;
    }
}

}  // namespace gen
