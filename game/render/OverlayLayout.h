// OverlayLayout.h -- where the frame's overlay puts its texts and counters, and their colours.
// The one place of the layout: the frame draws from it, the tests read it. Every position is
// a function of the client size, so that a window of another size is laid out again at once.
#pragma once

// A text of the overlay: its top-left corner as fractions of the client width and height, and
// its glyph size, the client height divided by sizeDivisor.
struct OverlayText {
    const char* text;  // null for a counter, whose digits change
    float x, y;
    int sizeDivisor;
};

extern const OverlayText kScoreLabel;     // "SCORE"
extern const OverlayText kScoreDigits;    // the points; x is where the digits end (right-aligned)
extern const OverlayText kIncomingLabel;  // "INCOMING", above the preview balls
extern const OverlayText kLaunchLabel;    // "LAUNCH", beside the launch button
extern const OverlayText kLaunchCount;    // the launches left
// The hover labels by ppString 1-6: CLOSE, NEWGAME, HISCORE, SOUND, MUSIC, UNDO.
const int kHoverLabelCount = 6;
extern const OverlayText kHoverLabels[kHoverLabelCount];

extern const float kOverlayGrey[4];   // texts and counters
extern const float kOverlayHover[4];  // the hover label

// Where the overlay's texts end at the latest: 0.995 of the client width.
const float kOverlayRightEnd = 0.995f;

// A fraction of a client size in whole pixels, the rule of every overlay position and of the
// screen bitmaps' squares: the exact product of the single-precision fraction and the size,
// truncated toward zero. (A product in single precision rounds 0.82 x 800 up to 656; the
// exact product is 655.99999...)
int ScreenFraction(float fraction, int size);

// The layout's own pixel position and glyph size of a text at a client size.
int OverlayTextX(const OverlayText& t, int clientWidth);
int OverlayTextY(const OverlayText& t, int clientHeight);
int OverlayTextSize(const OverlayText& t, int clientHeight);

// Where the frame draws a text of `glyphs` glyphs: at the layout's x, unless the text would
// then cross the right edge of the client area; then it ends at 0.995 of the width.
int FittedTextX(const OverlayText& t, int glyphs, int clientWidth, int clientHeight);
// Where the frame draws "LAUNCH": fitted as above, and where it would reach the launch button
// (whose left edge is buttonLeft), ending half a glyph before it.
int LaunchLabelX(int clientWidth, int clientHeight, int buttonLeft);

// Left edge of the score's digits, so that their right edge stays at 0.995 of the width.
int ScoreTextX(int clientWidth, int size, int digits);
