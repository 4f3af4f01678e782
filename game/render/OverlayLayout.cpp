// OverlayLayout.cpp -- the positions, sizes and colours of the overlay's texts, the scene's
// perspective for a client size and the place of the preview's row.
#include "render/OverlayLayout.h"

#include "core/Globals.h"
#include "core/GlyphSheet.h"
#include "core/Text.h"

#include <cmath>
#include <cstring>

// The rooms: the standing labels keep to the width of their English words, clear of the score,
// the preview and the launch button; a hover label, shown alone under its button, may take twelve
// glyphs, from the buttons' right end leftwards.
const OverlayText kScoreLabel = {N_("SCORE"), 0.8f, 0.3f, 18, 5};
const OverlayText kScoreDigits = {nullptr, kOverlayRightEnd, 0.36f, 20, 0};
const OverlayText kIncomingLabel = {N_("INCOMING"), 0.79f, 0.72f, 28, 8};
const OverlayText kLaunchLabel = {N_("LAUNCH"), 0.85f, 0.51f, 30, 6};
const OverlayText kLaunchCount = {nullptr, 0.96f, 0.56f, 28, 0};
// TRANSLATORS: the buttons' hover labels, short capitals as on the buttons: close the game, a new
// game, the high-score table, sound effects on or off, music on or off, take the last move back.
const OverlayText kHoverLabels[kHoverLabelCount] = {
    {N_("CLOSE"), 0.92f, 0.12f, 48, 12}, {N_("NEWGAME"), 0.84f, 0.12f, 48, 12}, {N_("HISCORE"), 0.76f, 0.12f, 48, 12},
    {N_("SOUND"), 0.89f, 0.23f, 48, 12}, {N_("MUSIC"), 0.82f, 0.23f, 48, 12},   {N_("UNDO"), 0.74f, 0.23f, 48, 12},
};

const float kOverlayGrey[4] = {0.9f, 0.9f, 0.9f, 1.0f};
const float kOverlayHover[4] = {1.0f, 1.0f, 0.0f, 1.0f};

int OverlayTextX(const OverlayText& t, int clientWidth, int clientHeight)
{
    return FrameX(t.x, clientWidth, clientHeight);
}

int OverlayTextY(const OverlayText& t, int clientWidth, int clientHeight)
{
    return FrameY(t.y, clientWidth, clientHeight);
}

int OverlayTextSize(const OverlayText& t, int clientWidth, int clientHeight)
{
    return OverlayFrame(clientWidth, clientHeight).h / t.sizeDivisor;
}

int FittedTextX(const OverlayText& t, int glyphs, int clientWidth, int clientHeight)
{
    const int x = OverlayTextX(t, clientWidth, clientHeight);
    const int width = glyphs * OverlayTextSize(t, clientWidth, clientHeight);
    if (x + width <= clientWidth) return x;
    return FrameX(kOverlayRightEnd, clientWidth, clientHeight) - width;
}

int LaunchLabelX(int clientWidth, int clientHeight, int buttonLeft)
{
    return PlaceLaunchLabel(GlyphCount(kLaunchLabel.text), clientWidth, clientHeight, buttonLeft).x;
}

PlacedText PlaceLabel(const OverlayText& t, int glyphs, int clientWidth, int clientHeight)
{
    const int layoutSize = OverlayTextSize(t, clientWidth, clientHeight);
    int size = layoutSize;
    if (t.room > 0 && glyphs > t.room) size = layoutSize * t.room / glyphs;
    if (size < 1) size = 1;
    const int y = OverlayTextY(t, clientWidth, clientHeight) + (layoutSize - size) / 2;
    const int x = OverlayTextX(t, clientWidth, clientHeight);
    const int width = glyphs * size;
    if (x + width <= clientWidth) return {x, y, size};
    return {FrameX(kOverlayRightEnd, clientWidth, clientHeight) - width, y, size};
}

PlacedText PlaceLaunchLabel(int glyphs, int clientWidth, int clientHeight, int buttonLeft)
{
    PlacedText p = PlaceLabel(kLaunchLabel, glyphs, clientWidth, clientHeight);
    const int end = buttonLeft - OverlayTextSize(kLaunchLabel, clientWidth, clientHeight) / 2;
    if (p.x + glyphs * p.size > end) p.x = end - glyphs * p.size;
    return p;
}

int ScoreTextX(int clientWidth, int clientHeight, int size, int digits)
{
    return FrameX(kScoreDigits.x, clientWidth, clientHeight) - size * digits;
}

// ---- the scene's perspective ------------------------------------------------------------------

bool SceneFrustumIsSymmetric(int clientWidth, int clientHeight)
{
    const LayoutRect s = SceneStage(clientWidth, clientHeight);
    return s.x == 0 && s.y == 0 && s.w == clientWidth && s.h == clientHeight;
}

SceneFrustum FrustumFor(const LayoutRect& made, int clientWidth, int clientHeight)
{
    const int W = clientWidth > 0 ? clientWidth : 1, H = clientHeight > 0 ? clientHeight : 1;
    const double top = std::tan(kFieldOfViewY * 3.14159265358979323846 / 360.0);
    if (made.w <= 0 || made.h <= 0 || (made.x == 0 && made.y == 0 && made.w == W && made.h == H)) {
        const double right = top * W / H;
        return {-right, right, -top, top};
    }
    // The rectangle's own frustum: 45 degrees up and down at its aspect. A client pixel column x
    // maps to its normalised 2 (x - made.x) / made.w - 1, and the frustum reaches as far.
    const double right = top * made.w / made.h;
    auto across = [&](int x) { return right * (2.0 * (x - made.x) / made.w - 1.0); };
    auto up = [&](int y) { return top * (1.0 - 2.0 * (y - made.y) / made.h); };
    return {across(0), across(W), up(H), up(0)};
}

SceneFrustum SceneFrustumAt(int clientWidth, int clientHeight)
{
    return FrustumFor(SceneStage(clientWidth, clientHeight), clientWidth, clientHeight);
}

SceneFrustum FrameFrustumAt(int clientWidth, int clientHeight)
{
    return FrustumFor(OverlayFrame(clientWidth, clientHeight), clientWidth, clientHeight);
}

// ---- the preview ------------------------------------------------------------------------------

int PreviewRight(int clientWidth, int clientHeight) { return FrameX(kOverlayRightEnd, clientWidth, clientHeight); }

int PreviewTop(int clientWidth, int clientHeight)
{
    const int size = OverlayTextSize(kIncomingLabel, clientWidth, clientHeight);
    return OverlayTextY(kIncomingLabel, clientWidth, clientHeight) + size + size / 4;
}

namespace {

// The centre coordinate a sphere of radius r at distance d needs for its right (or top) edge to
// lie on the slope k (a ray from the eye, x / d or y / d): the plane through the eye along that
// ray touches the sphere.
float CentreForEdge(float k, float d, float r) { return k * d - r * std::sqrt(1 + k * k); }

}  // namespace

void SphereShiftTo(const SceneFrustum& f, int clientWidth, int clientHeight, float cx, float cy, float cz, float r,
                   int right, int top, float* dx, float* dy)
{
    const int W = clientWidth > 0 ? clientWidth : 1, H = clientHeight > 0 ? clientHeight : 1;
    const float d = -cz;
    // The slopes of the rays through the client pixels: the frustum at distance 1, interpolated.
    const float kx = (float)(f.left + (f.right - f.left) * right / W);
    const float ky = (float)(f.top - (f.top - f.bottom) * top / H);
    *dx = CentreForEdge(kx, d, r) - cx;
    *dy = CentreForEdge(ky, d, r) - cy;
}
