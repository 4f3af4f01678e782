// FramePart.cpp -- the preview's rectangle and the choice between a frame drawn whole and one
// drawn in part. A part frame is safe when the back buffer holds the last frame (every frame is
// presented by the rectangle copy, which keeps it), that frame showed the game at rest from its
// start to its end, nothing came in since, and the game is at rest still: then every pixel outside
// the rectangle is what a whole frame would draw again. On a software renderer the whole frame
// of a waiting board costs milliseconds of rasterizing for pixels that do not change.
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

long long framesDrawnInPart = 0;
bool framePartsAllowed = true;

namespace {

struct Rect {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;  // surface pixels, lower left inclusive, upper right exclusive
    bool Empty() const { return x1 <= x0 || y1 <= y0; }
    bool operator==(const Rect& o) const { return x0 == o.x0 && y0 == o.y0 && x1 == o.x1 && y1 == o.y1; }
};

PlatformWindow* checkedFor = nullptr;  // the window the renderer was looked at for
bool partsPossible = false;            // software renderer, and the window can present a rectangle
bool wholeWanted = true;               // the next frame is drawn whole
bool backAtRest = false;  // the back buffer holds a frame of the game at rest from start to end
bool startedAtRest = false;
bool drawingPart = false;
Rect preview, lastPreview;  // this frame's preview rectangle, the last frame's
GLint lastViewport[4];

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

void DrawNextFrameWhole() { wholeWanted = true; }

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
                  !lastPreview.Empty() && std::memcmp(viewport, lastViewport, sizeof viewport) == 0;
    std::memcpy(lastViewport, viewport, sizeof viewport);
    startedAtRest = atRest;
    wholeWanted = false;
    preview = Rect{};
    if (drawingPart) {
        glScissor(lastPreview.x0, lastPreview.y0, lastPreview.x1 - lastPreview.x0, lastPreview.y1 - lastPreview.y0);
        glEnable(GL_SCISSOR_TEST);
    }
    return drawingPart;
}

void NotePreviewBall(float radius)
{
    double model[16], projection[16];
    GLint viewport[4];
    glGetDoublev(GL_MODELVIEW_MATRIX, model);
    glGetDoublev(GL_PROJECTION_MATRIX, projection);
    glGetIntegerv(GL_VIEWPORT, viewport);
    // The ball lies inside its bounding cube, and the cube's picture inside its corners' box; a
    // corner behind the eye makes the whole viewport the rectangle.
    double x0 = 1e9, y0 = 1e9, x1 = -1e9, y1 = -1e9;
    for (int k = 0; k < 8; k++) {
        double wx, wy, wz;
        if (gluProject(k & 1 ? radius : -radius, k & 2 ? radius : -radius, k & 4 ? radius : -radius, model,
                       projection, viewport, &wx, &wy, &wz) != GL_TRUE ||
            wz < 0 || wz > 1) {
            x0 = y0 = -1e9;
            x1 = y1 = 1e9;
            break;
        }
        x0 = std::min(x0, wx), y0 = std::min(y0, wy), x1 = std::max(x1, wx), y1 = std::max(y1, wy);
    }
    // A pixel of margin each side for the rasterizer's rounding, kept inside the viewport.
    Rect r;
    r.x0 = std::max((int)std::floor(x0) - 1, (int)viewport[0]);
    r.y0 = std::max((int)std::floor(y0) - 1, (int)viewport[1]);
    r.x1 = std::min((int)std::ceil(x1) + 2, (int)(viewport[0] + viewport[2]));
    r.y1 = std::min((int)std::ceil(y1) + 2, (int)(viewport[1] + viewport[3]));
    if (r.Empty()) return;
    if (preview.Empty()) {
        preview = r;
    } else {
        preview.x0 = std::min(preview.x0, r.x0), preview.y0 = std::min(preview.y0, r.y0);
        preview.x1 = std::max(preview.x1, r.x1), preview.y1 = std::max(preview.y1, r.y1);
    }
}

void PresentFrame(bool atRest)
{
    if (drawingPart) glDisable(GL_SCISSOR_TEST);
    bool kept = false;
    if (!partsPossible) {
        PlatformSwapBuffers(g_hDC);
    } else if (drawingPart) {
        kept = PlatformSwapRect(g_hDC, lastPreview.x0, lastPreview.y0, lastPreview.x1 - lastPreview.x0,
                                lastPreview.y1 - lastPreview.y0);
        framesDrawnInPart++;
    } else {
        int w = 0, h = 0;
        PlatformGetDrawableSize(g_hDC, &w, &h);
        kept = PlatformSwapRect(g_hDC, 0, 0, w, h);
    }
    // The next frame may be drawn in part only over a picture of the same rest, with the preview
    // where it was.
    backAtRest = kept && startedAtRest && atRest && (!drawingPart || preview == lastPreview);
    lastPreview = preview;
    drawingPart = false;
}
