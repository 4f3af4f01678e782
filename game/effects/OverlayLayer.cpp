// OverlayLayer.cpp -- the overlay's standing layer: its words, counters and buttons, the fade
// square, in the blends they are drawn with.
#include "effects/OverlayLayer.h"

#include "core/Globals.h"
#include "core/GlyphSheet.h"
#include "core/Text.h"
#include "effects/Overlay.h"
#include "render/OverlayLayout.h"

#include <GL/gl.h>

namespace {

// A label of the layout in the player's language at the client size, kept inside the client area
// and its room.
void DrawLabel(const OverlayText& label, int W, int H, const float* colour)
{
    // The translation comes before the placing, because its glyph count decides where the label
    // goes.
    const char* words = _(label.text);
    const PlacedText p = PlaceLabel(label, GlyphCount(words), W, H);
    DrawTextA(words, p.x, p.y, p.size, colour);
}

}  // namespace

void DrawOverlayTexts(int points, int launchesLeft, bool soundOn, bool musicOn)
{
    const int W = g_rRect.right - g_rRect.left;
    const int H = g_rRect.bottom - g_rRect.top;
    // DrawTextA and ScreenBitmap::Display translate from the current modelview matrix without
    // resetting it; a transform left by the scene would shift the whole overlay.
    glLoadIdentity();

    DrawLabel(kScoreLabel, W, H, kOverlayGrey);
    char digits[15] = {0};
    int len = 0;
    NumToString(points, digits, len);
    const int s = OverlayTextSize(kScoreDigits, W, H);
    DrawTextA(digits, ScoreTextX(W, H, s, len), OverlayTextY(kScoreDigits, W, H), s, kOverlayGrey);
    DrawLabel(kIncomingLabel, W, H, kOverlayGrey);

    // Display blends with whatever function is current, and DrawTextA leaves its own set, so the
    // additive one is chosen again before each group of pictures.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    sbLaunch.Display();
    if (g_bFullScreen) sbMouse.Display();
    sbLogo.Display();
    const char* launch = _(kLaunchLabel.text);
    const PlacedText l = PlaceLaunchLabel(GlyphCount(launch), W, H, sbLaunch.x);
    DrawTextA(launch, l.x, l.y, l.size, kOverlayGrey);

    // ppString counts from 1: a value of 3 picks entry 2, and anything out of range draws no
    // label.
    if (ppString >= 1 && ppString <= kHoverLabelCount) DrawLabel(kHoverLabels[ppString - 1], W, H, kOverlayHover);

    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    sbNewGame.Display();
    sbGameOver.Display();
    sbHiScore.Display();
    sbUndo.Display();
    (soundOn ? sbSound : sbSoundOff).Display();
    (musicOn ? sbMusic : sbMusicOff).Display();

    char launches[15] = {0};
    NumToString(launchesLeft, launches, len);
    DrawTextA(launches, FittedTextX(kLaunchCount, len, W, H), OverlayTextY(kLaunchCount, W, H),
              OverlayTextSize(kLaunchCount, W, H), kOverlayGrey);
}

void DrawFadeSquare(bool fadingIn)
{
    // Fading in drops the square's colour and only scales the frame: an alpha of 0.25 leaves 75%
    // of it. Fading out also adds the square's colour, not weighted by alpha.
    if (fadingIn)
        glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    else
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    sbMaster.Display();
}

void DrawPointerOnTop()
{
    if (!g_bFullScreen) return;
    glBlendFunc(GL_SRC_ALPHA, GL_ONE);
    // The blend is set anew, since texts drawn since then have replaced it.
    sbMouse.Display();
}

// The drawing calls switch blending off but leave their blend function behind, so it has to be put
// back here.
void EndOverlay() { glBlendFunc(GL_ONE, GL_SRC_COLOR); }
