// Pictures.h -- every picture the game loads from "Tex/", and the two program icons.
#pragma once

#include "Font.h"
#include "Image.h"

#include <string>
#include <vector>

namespace gen {

struct Picture {
    std::string file;     // path inside the game's folder, e.g. "Tex/ball.bmp"
    std::string what;     // one line for the contact sheet
    Image shown;          // as the game shows it on screen (screen bitmaps un-mirrored)
    Image stored;         // as written: screen bitmaps mirrored left to right
    bool alpha = false;   // written as 32-bit BMP
    bool sphere = false;  // a ball picture: the sheet also shows it on a ball
    bool screenBitmap = false;
};

// All pictures of "Tex/", in the order of the game's texture slots; none, with a line in error,
// when the glyphs' face cannot draw the font.
std::vector<Picture> MakePictures(const Font& glyphs, const Font& logoFont, std::string& error);

// The game icon and the setup icon at a pixel size (RGBA, transparent outside the shape).
Image GameIcon(int size);
Image SetupIcon(int size);

// The generic ball's surface seen from the game's camera, tinted: for the contact sheet.
Image BallPreview(const Image& texture, Rgba tint, int size);

}  // namespace gen
