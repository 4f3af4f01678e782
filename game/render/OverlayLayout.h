// OverlayLayout.h -- where everything flat on the screen stands at a client size, and where the
// scene's perspective puts the table: the frame the overlay is laid out in, the stage of the
// scene, the screen bitmaps' squares, the texts and their colours, the preview's row. The one
// place of the layout: the frame draws from it, the set-up places the squares by it, the tests
// read it. Every position is a function of the client size, so that a window of another size is
// laid out again at once. The frame and the squares are header only: the tests that look at the
// real program's screen reckon with them too.
#pragma once

// ---- the frame and the stage -------------------------------------------------------------

// A fraction of a size in whole pixels, the rule of every overlay position and of the screen
// bitmaps' squares: the exact product of the single-precision fraction and the size, truncated
// toward zero. (A product in single precision rounds 0.82 x 800 up to 656; the exact product is
// 655.99999...) A float holds 24 significant bits and a client size far fewer than 29, so the
// product in double is exact.
inline int ScreenFraction(float fraction, int size) { return (int)((double)fraction * size); }

// A rectangle of the client area in pixels: x across and y down from the top-left corner.
struct LayoutRect {
    int x, y, w, h;
    int Right() const { return x + w; }
    int Bottom() const { return y + h; }
};

// The 4:3 frame the buttons, the texts and the preview are laid out in, every position a fraction
// of its width (x and the squares' sides) or its height (y and the text sizes). A 4:3 client area
// is the frame itself, so every position there is the fraction of the client size. A wider one has
// the frame at its right edge and full height, a taller one at its top and full width: the
// overlay keeps its proportions and its corner, whatever the window's shape.
inline LayoutRect OverlayFrame(int W, int H)
{
    if (W <= 0 || H <= 0) return {0, 0, W > 0 ? W : 0, H > 0 ? H : 0};
    if ((long long)W * 3 >= (long long)H * 4) {
        const int w = (int)((long long)H * 4 / 3);
        return {W - w, 0, w, H};
    }
    return {0, 0, W, (int)((long long)W * 3 / 4)};
}

// The 4:3 stage the scene's perspective is made for: the frame's size, centred in the client
// area's longer direction, so that the table stands between the logo and the buttons of a wide
// window and in the middle of a tall one. Beyond the stage the scene goes on to the window's edges.
inline LayoutRect SceneStage(int W, int H)
{
    LayoutRect s = OverlayFrame(W, H);
    s.x = (W - s.w) / 2;
    s.y = (H - s.h) / 2;
    return s;
}

// A fraction of the frame's width or height, as a client position or a length.
inline int FrameX(float fraction, int W, int H)
{
    const LayoutRect f = OverlayFrame(W, H);
    return f.x + ScreenFraction(fraction, f.w);
}
inline int FrameY(float fraction, int W, int H)
{
    const LayoutRect f = OverlayFrame(W, H);
    return f.y + ScreenFraction(fraction, f.h);
}
inline int FrameWidth(float fraction, int W, int H) { return ScreenFraction(fraction, OverlayFrame(W, H).w); }

// ---- the screen bitmaps ----------------------------------------------------------------------

// A square of the overlay: its top-left corner as fractions of the frame's width and height, its
// side a fraction of the frame's width.
struct SquarePlace {
    float x, y, side;
};

const SquarePlace kLaunchSquare = {0.92f, 0.49f, 0.075f};
const SquarePlace kHiScoreSquare = {0.78f, 0.02f, 0.0625f};
const SquarePlace kNewGameSquare = {0.86f, 0.02f, 0.0625f};
const SquarePlace kCloseSquare = {0.94f, 0.02f, 0.0625f};
const SquarePlace kSoundSquare = {0.9f, 0.14f, 0.0625f};
const SquarePlace kMusicSquare = {0.82f, 0.14f, 0.0625f};
const SquarePlace kUndoSquare = {0.74f, 0.14f, 0.0625f};

inline LayoutRect PlaceSquare(const SquarePlace& p, int W, int H)
{
    const int side = FrameWidth(p.side, W, H);
    return {FrameX(p.x, W, H), FrameY(p.y, W, H), side, side};
}

// The logo: at the client area's top-left corner, slightly beyond its left and upper edges (the
// picture's margin), sized by the frame.
inline LayoutRect LogoSquare(int W, int H)
{
    const LayoutRect f = OverlayFrame(W, H);
    const int side = ScreenFraction(0.16f, f.w);
    return {-ScreenFraction(0.005f, f.w), -ScreenFraction(0.07f, f.h), side, side};
}

// The fade's black square: from the top-left corner, as wide as the client area, and as high
// where that is taller.
inline int FadeSquareSide(int W, int H) { return W > H ? W : H; }

// ---- the texts --------------------------------------------------------------------------------

// A text of the overlay: its top-left corner as fractions of the frame's width and height, and
// its glyph size, the frame's height divided by sizeDivisor. A label's words are in English, the
// message id of its translation; a translation longer than the room of the label draws smaller.
struct OverlayText {
    const char* text;  // null for a counter, whose digits change
    float x, y;
    int sizeDivisor;
    int room;  // how many glyphs of the layout's size the label may take (a counter: 0, no limit)
};

extern const OverlayText kScoreLabel;     // "SCORE"
extern const OverlayText kScoreDigits;    // the points; x is where the digits end (right-aligned)
extern const OverlayText kIncomingLabel;  // "INCOMING", above the preview balls
extern const OverlayText kLaunchLabel;    // "LAUNCH", beside the launch button
extern const OverlayText kLaunchCount;    // the launches left, at the launch button's lower corner
// The hover labels by ppString 1-6: CLOSE, NEWGAME, HISCORE, SOUND, MUSIC, UNDO.
const int kHoverLabelCount = 6;
extern const OverlayText kHoverLabels[kHoverLabelCount];

extern const float kOverlayGrey[4];   // texts and counters
extern const float kOverlayHover[4];  // the hover label

// Where the overlay's texts end at the latest: 0.995 of the frame's width.
const float kOverlayRightEnd = 0.995f;

// The layout's own pixel position and glyph size of a text at a client size.
int OverlayTextX(const OverlayText& t, int clientWidth, int clientHeight);
int OverlayTextY(const OverlayText& t, int clientWidth, int clientHeight);
int OverlayTextSize(const OverlayText& t, int clientWidth, int clientHeight);

// Where the frame draws a text of `glyphs` glyphs: at the layout's x, unless the text would
// then cross the right edge of the client area; then it ends at 0.995 of the frame's width.
int FittedTextX(const OverlayText& t, int glyphs, int clientWidth, int clientHeight);
// Where the frame draws "LAUNCH": fitted as above, and where it would reach the launch button
// (whose left edge is buttonLeft), ending half a glyph before it.
int LaunchLabelX(int clientWidth, int clientHeight, int buttonLeft);

// Where a label of `glyphs` glyphs (its words in the player's language) is drawn, and how large:
// the layout's glyph size, or where the words are longer than the label's room the size that
// fits them into it, centred on the layout's line; then placed as FittedTextX places it (and
// "LAUNCH" clear of its button, as LaunchLabelX).
struct PlacedText {
    int x, y, size;
};
PlacedText PlaceLabel(const OverlayText& t, int glyphs, int clientWidth, int clientHeight);
PlacedText PlaceLaunchLabel(int glyphs, int clientWidth, int clientHeight, int buttonLeft);

// Left edge of the score's digits, so that their right edge stays at 0.995 of the frame's width.
int ScoreTextX(int clientWidth, int clientHeight, int size, int digits);

// ---- the scene's perspective and the preview --------------------------------------------------

// A perspective as its frustum at distance 1 from the eye: the slopes of its four edges.
struct SceneFrustum {
    double left, right, bottom, top;
};
// The perspective of 45 degrees up and down made for a 4:3 rectangle of the client area (the
// stage, or the frame), reaching out to the client area's edges.
SceneFrustum FrustumFor(const LayoutRect& made, int clientWidth, int clientHeight);
// The scene's perspective: the stage's (a 4:3 client area is the stage: the frustum of 45 degrees
// at its own aspect).
SceneFrustum SceneFrustumAt(int clientWidth, int clientHeight);
// The preview's perspective: the overlay frame's, so that its balls look as they look at 4:3,
// beside "INCOMING", whatever the window's shape.
SceneFrustum FrameFrustumAt(int clientWidth, int clientHeight);
// Whether the scene's frustum is exactly the symmetric one of 45 degrees at the client's aspect,
// which a 4:3 client area has (its frame, its stage and the client area are one).
bool SceneFrustumIsSymmetric(int clientWidth, int clientHeight);

// The preview's row of three balls: its right edge at 0.995 of the frame's width and its top a
// quarter of the label's size below "INCOMING", in client pixels.
int PreviewRight(int clientWidth, int clientHeight);
int PreviewTop(int clientWidth, int clientHeight);

// How far, in eye units, a sphere of radius r centred at eye-space (cx, cy, cz) is to move across
// and up so that under the perspective f its right edge lies at client x `right` and its top at
// client y `top`.
void SphereShiftTo(const SceneFrustum& f, int clientWidth, int clientHeight, float cx, float cy, float cz, float r,
                   int right, int top, float* dx, float* dy);
