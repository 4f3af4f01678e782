// Overlay.h -- the flat overlay: bitmap text, decimal counts and the screen bitmaps
// (buttons, logo, pointer, the black fade square).
#pragma once

// A square picture at a fixed pixel position of the overlay (origin top-left, y down).
// All instances are zero until Set; the three blink fields stay 0 until Fade.
// While fadeCount is non-zero, each Display moves rgba[3] by fadeDir * fadeStep and
// turns at minAlpha and 1.0; when the count runs out the alpha becomes restAlpha.
class ScreenBitmap {
public:
    int texture;      // slot in g_Texture; 0 or less: the plain colour, no texture bound
    float rgba[4];    // colour; rgba[3] is the alpha the blink changes
    int x, y;         // top-left corner in overlay pixels
    int side;         // side length in pixels
    float fadeStep;   // alpha change per Display while blinking
    int fadeCount;    // turns the blink still makes; 0: not blinking
    int fadeDir;      // -1 falling, +1 rising
    float restAlpha;  // alpha when the blink ends
    float minAlpha;   // lower turning point of the blink (the upper one is 1.0)

    void Set(int x, int y, int side, const float* colour, int texture, float restAlpha, float minAlpha);
    void Fade(int count, float step, int direction);  // the alpha is not touched
    void Display();                                   // one blink step, then draws (mirrored left to right)
    bool IsInside(int px, int py);                    // all four edges belong to the square
};

extern ScreenBitmap sbLaunch, sbNewGame, sbGameOver, sbHiScore, sbSound, sbSoundOff, sbMusic, sbMusicOff, sbLogo,
    sbMouse, sbMaster, sbUnderline, sbUndo;

// The colour every button, the logo and the pointer are set with.
extern const float white[4];

// Draws a UTF-8 text on one line with its top-left corner at (x, y), each glyph a square of size
// pixels right after the one before, in colour (RGBA). A character the font lacks, and each
// byte of a malformed sequence, draws as the font's placeholder box (core/GlyphSheet.h).
// Returns the number of glyphs drawn, GlyphCount(text): the text is that many sizes wide.
int DrawTextA(const char* text, int x, int y, int size, const float* colour);

// Darkens the whole client area by alpha (0: unchanged, 1: black), as the fade square does.
void DarkenFrame(float alpha);
// A rectangle of the overlay from (left, top) to (right, bottom), exclusive, in the dark opaque
// colour of the panels that texts stand on, with a thin dim edge: nothing behind shows through.
void DrawPanel(int left, int top, int right, int bottom);

// Decimal digits of n (non-negative) from buf[0] on, no terminating zero; len = digit count.
void NumToString(int n, char* buf, int& len);

// Saves the projection and loads the overlay-style orthographic one; modelview selected after.
void OrthoMode(int left, int top, int right, int bottom);
// Restores the projection and then the modelview matrix saved by the caller.
void PerspectiveMode();
