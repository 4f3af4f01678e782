// FontSheet.h -- the overlay font's sheet: every glyph the font holds, white on black, in the
// cells of core/GlyphSheet.h, and the placeholder box.
#pragma once

#include "Font.h"
#include "Image.h"

#include <string>

namespace gen {

// The sheet drawn from the bold face. False, with a line in error, when the face lacks a glyph
// of the font or one does not fit its square.
bool FontSheetPicture(const Font& face, Image& sheet, std::string& error);

}  // namespace gen
