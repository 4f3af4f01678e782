// FramePart.cpp -- the rectangle of what moves at rest, and the choice between a frame drawn whole and one
// drawn in part. A part frame is safe when the back buffer holds the last frame (every frame is
// presented by the rectangle copy, which keeps it), that frame showed the game at rest from its
// start to its end, nothing came in since, and the game is at rest still: then every pixel outside
// the rectangle is what a whole frame would draw again. On a software renderer the whole frame
// of a waiting board costs milliseconds of rasterizing for pixels that do not change.
// On llvmpipe a part frame is one scene: nothing in it flushes the drawing before the rectangle's
// copy, which sends the X server only the rectangle. The driver wakes all its raster threads for
// every scene, however small; their number is fixed when the driver starts (LP_NUM_THREADS), and
// the busy frames need them, so a part frame cannot spare them. A picture kept from an earlier
// turn of the same rest spares the renderer altogether: the X server puts its pixels into the
// window, and the back buffer keeps the last frame drawn, whose rectangle the next drawn part
// frame draws again anyway.
#include "render/FramePart.h"

#include "core/Globals.h"
#include "platform/Platform.h"
#include "render/Texture.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <initializer_list>
#include <vector>

long long framesDrawnInPart = 0;
long long framesShownKept = 0;
bool framePartsAllowed = true;
bool keptPicturesAllowed = true;

namespace {

struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // surface pixels, lower left inclusive, upper right exclusive
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const Rect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

PlatformWindow* checkedFor = nullptr;  // the window the renderer was looked at for
bool partsPossible = false;            // software renderer, and the window can present a rectangle
bool wholeWanted = true;               // the next frame is drawn whole
bool backAtRest = false;               // the back buffer holds a frame of the game at rest from start to end
bool startedAtRest = false;
bool drawingPart = false;
Rect moving, lastMoving;  // the rectangle of what moves in this frame, in the last one
GLint lastViewport[4];
bool otherMotion = false;      // this frame noted a box that does not follow the preview's turn
bool lastOtherMotion = false;  // the last frame drawn did

// The rest's kept pictures: one per turn of the preview, of the rectangle `keptRect` in the
// viewport `keptViewport`, each a picture's rows from the top down as the window takes them.
// The store keeps its size from rest to rest, so that the heap does not churn; it is given
// up only for a rectangle of another size. Its bound takes the preview's rectangle up to a
// 2560 x 1440 window (12 MB); a larger one's frames are drawn in part every one.
constexpr size_t kKeptBytesAtMost = 16u << 20;
std::vector<uint32_t> keptPixels;
bool keptHas[kRestTurns];
Rect keptRect;
GLint keptViewport[4];
PlatformWindow* keptFor = nullptr;
int pendingTurn = -1;  // the turn this frame draws, to be kept

void ForgetPictures()
{
    std::memset(keptHas, 0, sizeof keptHas);
    keptFor = nullptr;
}

// Mesa's software rasterizers, named first (a layer over one, as zink over lavapipe, names
// itself first): there every pixel is the CPU's work, and the swap does not wait for the display.
// A GPU keeps its swap, with vertical sync.
bool SoftwareRenderer()
{
    const char* name = (const char*)glGetString(GL_RENDERER);
    if (!name) return false;
    for (const char* soft : {"llvmpipe", "softpipe", "Software Rasterizer", "swrast"})
        if (std::strncmp(name, soft, std::strlen(soft)) == 0) return true;
    return false;
}

}  // namespace

void DrawNextFrameWhole()
{
    wholeWanted = true;
    ForgetPictures();
}

void DrawNextFrameWholeAsCheck() { wholeWanted = true; }

bool BeginFrame(bool atRest)
{
    if (checkedFor != g_hDC) {
        checkedFor = g_hDC;
        partsPossible = g_hDC && SoftwareRenderer() && PlatformCanSwapRect(g_hDC);
        backAtRest = false;
    }
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);
    drawingPart = partsPossible && framePartsAllowed && !wholeWanted && backAtRest && atRest && frameGamma == 1.0f &&
                  !lastMoving.Empty() && std::memcmp(viewport, lastViewport, sizeof viewport) == 0;
    std::memcpy(lastViewport, viewport, sizeof viewport);
    startedAtRest = atRest;
    wholeWanted = false;
    moving = Rect{};
    lastOtherMotion = otherMotion;
    otherMotion = false;
    pendingTurn = -1;
    if (!atRest || frameGamma != 1.0f) ForgetPictures();
    if (drawingPart) {
        glScissor(lastMoving.x0, lastMoving.y0, lastMoving.x1 - lastMoving.x0, lastMoving.y1 - lastMoving.y0);
        glEnable(GL_SCISSOR_TEST);
    }
    return drawingPart;
}

namespace {

// The rectangle of surface pixels the box from (x0, y0, z0) to (x1, y1, z1) covers at the current
// matrices, with a pixel of margin each side, inside the viewport.
Rect BoxRect(float x0, float y0, float z0, float x1, float y1, float z1)
{
    double model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The box's picture lies inside its corners' rectangle; a corner behind the eye makes the
    // whole viewport the rectangle.
    double left = 1e9, bottom = 1e9, right = -1e9, top = -1e9;
    for (int k = 0; k < 8; k++) {
        double wx, wy, wz;
        if (gluProject(k & 1 ? x1 : x0, k & 2 ? y1 : y0, k & 4 ? z1 : z0, model, projection, viewport, &wx, &wy, &wz) !=
                GL_TRUE ||
            wz < -1e-6 || wz > 1 + 1e-6) {
            left = bottom = -1e9;
            right = top = 1e9;
            break;
        }
        left = std::min(left, wx), bottom = std::min(bottom, wy), right = std::max(right, wx), top = std::max(top, wy);
    }
    // A pixel of margin each side for the rasterizer's rounding, kept inside the viewport.
    Rect r;
    r.x0 = std::max((int)std::floor(left) - 1, (int)viewport[0]);
    r.y0 = std::max((int)std::floor(bottom) - 1, (int)viewport[1]);
    r.x1 = std::min((int)std::ceil(right) + 2, (int)(viewport[0] + viewport[2]));
    r.y1 = std::min((int)std::ceil(top) + 2, (int)(viewport[1] + viewport[3]));
    return r;
}

}  // namespace

bool OutsideThePart(float x0, float y0, float z0, float x1, float y1, float z1)
{
    if (!drawingPart) return false;
    const Rect r = BoxRect(x0, y0, z0, x1, y1, z1);
    const Rect& part = lastMoving;
    return r.Empty() || r.x1 <= part.x0 || part.x1 <= r.x0 || r.y1 <= part.y0 || part.y1 <= r.y0;
}

void NoteMovingBox(float x0, float y0, float z0, float x1, float y1, float z1, bool byTurn)
{
    if (!byTurn) otherMotion = true;
    const Rect r = BoxRect(x0, y0, z0, x1, y1, z1);
    if (r.Empty()) return;
    if (moving.Empty()) {
        moving = r;
    } else {
        moving.x0 = std::min(moving.x0, r.x0), moving.y0 = std::min(moving.y0, r.y0);
        moving.x1 = std::max(moving.x1, r.x1), moving.y1 = std::max(moving.y1, r.y1);
    }
}

namespace {

// The kept picture of `turn`, in the store made ready for the rectangle drawn in part.
uint32_t* KeptPicture(int turn)
{
    const Rect& r = lastMoving;
    return keptPixels.data() + (size_t)turn * (size_t)(r.x1 - r.x0) * (size_t)(r.y1 - r.y0);
}

// Whether pictures of the part frame's rectangle can be kept: the store holds them (made ready
// when the rectangle is new), and those kept are of this rectangle in this viewport.
bool PicturesReady()
{
    const Rect& r = lastMoving;
    const size_t pixels = (size_t)(r.x1 - r.x0) * (size_t)(r.y1 - r.y0);
    if (pixels * kRestTurns * sizeof(uint32_t) > kKeptBytesAtMost || !PlatformCanPutRect(g_hDC)) return false;
    if (keptFor == g_hDC && keptRect == r && std::memcmp(keptViewport, lastViewport, sizeof keptViewport) == 0)
        return true;
    ForgetPictures();
    if (keptPixels.size() != pixels * kRestTurns) {
        std::vector<uint32_t>().swap(keptPixels);
        keptPixels.resize(pixels * kRestTurns);
    }
    keptFor = g_hDC;
    keptRect = r;
    std::memcpy(keptViewport, lastViewport, sizeof keptViewport);
    return true;
}

// Reads the rectangle just drawn from the back buffer into the picture of `turn`, its rows then
// turned top down in place.
void KeepPicture(int turn)
{
    const Rect& r = lastMoving;
    const int w = r.x1 - r.x0, h = r.y1 - r.y0;
    uint32_t* picture = KeptPicture(turn);
    glPushAttrib(GL_PIXEL_MODE_BIT);
    glPushClientAttrib(GL_CLIENT_PIXEL_STORE_BIT);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glPixelStorei(GL_PACK_ROW_LENGTH, 0);
    glPixelStorei(GL_PACK_SKIP_ROWS, 0);
    glPixelStorei(GL_PACK_SKIP_PIXELS, 0);
    glReadBuffer(GL_BACK);
    glReadPixels(r.x0, r.y0, w, h, GL_BGRA, GL_UNSIGNED_BYTE, picture);
    glPopClientAttrib();
    glPopAttrib();
    if (glGetError() != GL_NO_ERROR) return;
    for (int y = 0; y < h / 2; y++)
        std::swap_ranges(picture + (size_t)y * w, picture + (size_t)(y + 1) * w, picture + (size_t)(h - 1 - y) * w);
    keptHas[turn] = true;
}

}  // namespace

bool ShowKeptPicture(int turn)
{
    if (!drawingPart || !keptPicturesAllowed || turn < 0 || turn >= kRestTurns || lastOtherMotion || !PicturesReady())
        return false;
    if (!keptHas[turn]) {
        pendingTurn = turn;
        return false;
    }
    const Rect& r = lastMoving;
    if (!PlatformPutRect(g_hDC, r.x0, r.y0, r.x1 - r.x0, r.y1 - r.y0, KeptPicture(turn))) {
        ForgetPictures();
        return false;
    }
    // The frame is the rest's picture: what moves is where it was, and the back buffer holds
    // the last frame drawn, of the same rest.
    glDisable(GL_SCISSOR_TEST);
    moving = lastMoving;
    drawingPart = false;
    framesDrawnInPart++;
    framesShownKept++;
    return true;
}

void PresentFrame(bool atRest)
{
    if (drawingPart && pendingTurn >= 0 && startedAtRest && atRest && !otherMotion && moving == lastMoving &&
        keptFor == g_hDC)
        KeepPicture(pendingTurn);
    if (drawingPart) glDisable(GL_SCISSOR_TEST);
    bool kept = false;
    if (!partsPossible) {
        PlatformSwapBuffers(g_hDC);
    } else if (drawingPart) {
        kept = PlatformSwapRect(g_hDC, lastMoving.x0, lastMoving.y0, lastMoving.x1 - lastMoving.x0,
                                lastMoving.y1 - lastMoving.y0);
        framesDrawnInPart++;
    } else {
        int w = 0, h = 0;
        PlatformGetDrawableSize(g_hDC, &w, &h);
        kept = PlatformSwapRect(g_hDC, 0, 0, w, h);
    }
    // The next frame may be drawn in part only over a picture of the same rest, with what moves
    // where it was.
    backAtRest = kept && startedAtRest && atRest && (!drawingPart || moving == lastMoving);
    lastMoving = moving;
    drawingPart = false;
}
