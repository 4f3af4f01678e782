// OverlayLayout.cpp -- the positions, sizes and colours of the overlay's texts.
#include "render/OverlayLayout.h"

const OverlayText kScoreLabel = {"SCORE", 0.8f, 0.3f, 18};
const OverlayText kScoreDigits = {nullptr, 0.995f, 0.36f, 20};
const OverlayText kIncomingLabel = {"INCOMING", 0.79f, 0.72f, 28};
const OverlayText kLaunchLabel = {"LAUNCH", 0.85f, 0.51f, 30};
const OverlayText kLaunchCount = {nullptr, 0.96f, 0.56f, 28};
const OverlayText kHoverLabels[5] = {
    {"CLOSE", 0.92f, 0.12f, 48}, {"NEWGAME", 0.84f, 0.12f, 48}, {"HISCORE", 0.76f, 0.12f, 48},
    {"SOUND", 0.89f, 0.23f, 48}, {"MUSIC", 0.82f, 0.23f, 48},
};

const float kOverlayGrey[4] = {0.9f, 0.9f, 0.9f, 1.0f};
const float kOverlayHover[4] = {1.0f, 1.0f, 0.0f, 1.0f};

int OverlayTextX(const OverlayText& t, int clientWidth) { return (int)(clientWidth * t.x); }

int OverlayTextY(const OverlayText& t, int clientHeight) { return (int)(clientHeight * t.y); }

int OverlayTextSize(const OverlayText& t, int clientHeight) { return clientHeight / t.sizeDivisor; }

int ScoreTextX(int clientWidth, int size, int digits) { return (int)(clientWidth * kScoreDigits.x) - size * digits; }
