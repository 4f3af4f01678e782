// OverlayLayout.h -- where the frame's overlay puts its texts and counters, and their colours.
// The one place of the layout: the frame draws from it, the tests read it.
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
// The hover labels by ppString 1-5: CLOSE, NEWGAME, HISCORE, SOUND, MUSIC.
extern const OverlayText kHoverLabels[5];

extern const float kOverlayGrey[4];   // texts and counters
extern const float kOverlayHover[4];  // the hover label

// The pixel position and glyph size of a text at a client size.
int OverlayTextX(const OverlayText& t, int clientWidth);
int OverlayTextY(const OverlayText& t, int clientHeight);
int OverlayTextSize(const OverlayText& t, int clientHeight);

// Left edge of the score's digits, so that their right edge stays at 0.995 of the width.
int ScoreTextX(int clientWidth, int size, int digits);
