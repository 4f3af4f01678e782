// OverlayLayout.cpp -- the positions, sizes and colours of the overlay's texts.
#include "render/OverlayLayout.h"

#include "core/GlyphSheet.h"

const OverlayText kScoreLabel = {"SCORE", 0.8f, 0.3f, 18};
const OverlayText kScoreDigits = {nullptr, kOverlayRightEnd, 0.36f, 20};
const OverlayText kIncomingLabel = {"INCOMING", 0.79f, 0.72f, 28};
const OverlayText kLaunchLabel = {"LAUNCH", 0.85f, 0.51f, 30};
const OverlayText kLaunchCount = {nullptr, 0.96f, 0.56f, 28};
const OverlayText kHoverLabels[kHoverLabelCount] = {
    {"CLOSE", 0.92f, 0.12f, 48}, {"NEWGAME", 0.84f, 0.12f, 48}, {"HISCORE", 0.76f, 0.12f, 48},
    {"SOUND", 0.89f, 0.23f, 48}, {"MUSIC", 0.82f, 0.23f, 48},   {"UNDO", 0.74f, 0.23f, 48},
};

const float kOverlayGrey[4] = {0.9f, 0.9f, 0.9f, 1.0f};
const float kOverlayHover[4] = {1.0f, 1.0f, 0.0f, 1.0f};

// A float holds 24 significant bits and a client size far fewer than 29, so the product in
// double is exact.
int ScreenFraction(float fraction, int size) { return (int)((double)fraction * size); }

int OverlayTextX(const OverlayText& t, int clientWidth) { return ScreenFraction(t.x, clientWidth); }

int OverlayTextY(const OverlayText& t, int clientHeight) { return ScreenFraction(t.y, clientHeight); }

int OverlayTextSize(const OverlayText& t, int clientHeight) { return clientHeight / t.sizeDivisor; }

int FittedTextX(const OverlayText& t, int glyphs, int clientWidth, int clientHeight)
{
    const int x = OverlayTextX(t, clientWidth);
    const int width = glyphs * OverlayTextSize(t, clientHeight);
    if (x + width <= clientWidth) return x;
    return ScreenFraction(kOverlayRightEnd, clientWidth) - width;
}

int LaunchLabelX(int clientWidth, int clientHeight, int buttonLeft)
{
    const int glyphs = GlyphCount(kLaunchLabel.text);
    const int size = OverlayTextSize(kLaunchLabel, clientHeight);
    const int x = FittedTextX(kLaunchLabel, glyphs, clientWidth, clientHeight);
    const int end = buttonLeft - size / 2;
    return x + glyphs * size <= end ? x : end - glyphs * size;
}

int ScoreTextX(int clientWidth, int size, int digits)
{
    return ScreenFraction(kScoreDigits.x, clientWidth) - size * digits;
}
