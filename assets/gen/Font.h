// Font.h -- glyph rendering through FreeType for the font grid, the logo and the sheet's labels.
#pragma once

#include "Image.h"

#include <string>
#include <vector>

namespace gen {

struct GlyphBitmap {
    int width = 0, rows = 0;        // ink box in pixels
    int left = 0, top = 0;          // offset of the box from the pen: right of it, above the baseline
    int advance = 0;                // pen advance in pixels
    std::vector<uint8_t> coverage;  // rows * width, top row first
};

class Font {
public:
    Font() = default;
    ~Font();
    Font(const Font&) = delete;
    Font& operator=(const Font&) = delete;

    bool Open(const std::string& path);
    bool SetPixelSize(int px);
    bool Render(char32_t ch, GlyphBitmap& out) const;
    bool Has(char32_t ch) const;  // the face has a glyph of its own for ch
    // Width in pixels of a line of text at the current size.
    int TextWidth(const std::string& text) const;
    // Draws text with its baseline at (x, y) in pixels, colour c, scaled by coverage.
    void Draw(Image& img, const std::string& text, int x, int y, const Rgba& c) const;

private:
    void* library_ = nullptr;  // FT_Library
    void* face_ = nullptr;     // FT_Face
};

}  // namespace gen
