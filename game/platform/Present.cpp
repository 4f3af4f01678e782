// Present.cpp -- the presentation of frames: at most one per refresh of the display, the whole
// back buffer by the swap, or a rectangle of it where the window system can copy one and keep
// the back buffer as it is (X11 with GLX_MESA_copy_sub_buffer), or a rectangle of pixels the
// caller kept, put into the window by the X server without the renderer.
#include "platform/PlatformState.h"

#include <SDL_syswm.h>

#include <GL/glx.h>
#include <X11/Xutil.h>

#include <cstring>

// The swap's pacing: the counter reading at which the next presentation may come, 0 for at once.
static uint64_t nextPresent;
static bool pacing = true;

void ResetPacing() { nextPresent = 0; }

void PlatformSetPacingForTests(bool on)
{
    pacing = on;
    nextPresent = 0;
}

double PlatformRefreshInterval(PlatformWindow* window)
{
    SDL_DisplayMode mode;
    int display = window ? SDL_GetWindowDisplayIndex(window->sdl) : 0;
    if (display < 0 || SDL_GetCurrentDisplayMode(display, &mode) != 0 || mode.refresh_rate <= 0) {
        SDL_ClearError();
        return 1.0 / 60;
    }
    return 1.0 / mode.refresh_rate;
}

// Waits out the rest of the refresh interval that began with the previous presentation. After a
// wait the presentation counts as on time, so the sleep's own lateness does not add up from frame
// to frame; a late frame presents at once and starts the count anew.
static void WaitForRefresh(PlatformWindow* window)
{
    if (!pacing) return;
    const uint64_t interval = (uint64_t)(PlatformRefreshInterval(window) * (double)SDL_GetPerformanceFrequency());
    const uint64_t now = PlatformCounter();
    uint64_t presented = now;
    if (nextPresent > now && nextPresent - now <= interval) {  // a clock that jumped back waits for nothing
        SleepUntilCounter(nextPresent);
        presented = nextPresent;
    }
    nextPresent = presented + interval;
}

void PlatformSwapBuffers(PlatformWindow* window)
{
    if (!window) return;
    WaitForRefresh(window);
    SDL_GL_SwapWindow(window->sdl);
}

// ---- a rectangle of the back buffer ------------------------------------------------

typedef void (*CopySubBufferProc)(Display*, GLXDrawable, int, int, int, int);

// What the game window's context can copy with, found once per window.
static PlatformWindow* copyWindow;
static CopySubBufferProc copySubBuffer;
static Display* copyDisplay;
static GLXDrawable copyDrawable;
static int copyWidth, copyHeight;  // the surface's size at the last presentation
// Where the window's pixels are 32-bit words 0xAARRGGBB in the client's byte order, the visual
// and a graphics context to put kept pixels with; null visual where they are not.
static Visual* putVisual;
static int putDepth;
static GC putGC;

// Whether pixels read back as GL_BGRA bytes are the window's own pixel format, as the X server
// takes a ZPixmap image of the window's depth: a true- or direct-colour visual (GLX often picks
// the latter; the renderer's own presentation sends the same words) with 8 bits a channel in
// the usual places, 32 bits a pixel, the bytes in the order this machine keeps its words.
static bool PixelsAreWindowFormat(Display* display, Window window, Visual** visual, int* depth)
{
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, window, &attributes) || !attributes.visual) return false;
    const Visual* v = attributes.visual;
    if ((v->c_class != TrueColor && v->c_class != DirectColor) || v->red_mask != 0xFF0000 || v->green_mask != 0xFF00 ||
        v->blue_mask != 0xFF)
        return false;
    const uint32_t one = 1;
    const bool lsbFirst = *(const uint8_t*)&one == 1;
    if (ImageByteOrder(display) != (lsbFirst ? LSBFirst : MSBFirst)) return false;
    int n = 0;
    XPixmapFormatValues* formats = XListPixmapFormats(display, &n);
    bool bits32 = false;
    for (int i = 0; i < n; i++)
        if (formats[i].depth == attributes.depth) bits32 = formats[i].bits_per_pixel == 32;
    if (formats) XFree(formats);
    if (!bits32) return false;
    *visual = attributes.visual;
    *depth = attributes.depth;
    return true;
}

static void FindCopySubBuffer(PlatformWindow* window)
{
    copyWindow = window;
    copySubBuffer = nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GL_GetCurrentContext() || !SDL_GetWindowWMInfo(window->sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_ClearError();
        return;
    }
    // SDL makes the X window itself the context's drawable.
    const char* extensions = glXQueryExtensionsString(info.info.x11.display, DefaultScreen(info.info.x11.display));
    if (!extensions || !std::strstr(extensions, "GLX_MESA_copy_sub_buffer")) return;
    copySubBuffer = (CopySubBufferProc)SDL_GL_GetProcAddress("glXCopySubBufferMESA");
    copyDisplay = info.info.x11.display;
    copyDrawable = info.info.x11.window;
    copyWidth = copyHeight = -1;
    if (putGC) XFreeGC(copyDisplay, putGC);
    putGC = nullptr;
    putVisual = nullptr;
    if (copySubBuffer && PixelsAreWindowFormat(copyDisplay, copyDrawable, &putVisual, &putDepth))
        putGC = XCreateGC(copyDisplay, copyDrawable, 0, nullptr);
    if (!putGC) putVisual = nullptr;
}

bool PlatformCanSwapRect(PlatformWindow* window)
{
    if (!window || !videoUp) return false;
    if (copyWindow != window) FindCopySubBuffer(window);
    return copySubBuffer != nullptr;
}

bool PlatformSwapRect(PlatformWindow* window, int x, int y, int width, int height)
{
    if (!PlatformCanSwapRect(window)) return false;
    // The driver takes a new size of the window at a swap only: after a change the whole back
    // buffer is swapped, and what it holds afterwards is not known.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window->sdl, &w, &h);
    if (w != copyWidth || h != copyHeight) {
        copyWidth = w, copyHeight = h;
        PlatformSwapBuffers(window);
        return false;
    }
    if (width <= 0 || height <= 0) return true;
    WaitForRefresh(window);
    copySubBuffer(copyDisplay, copyDrawable, x, y, width, height);
    return true;
}

bool PlatformCanPutRect(PlatformWindow* window) { return PlatformCanSwapRect(window) && putVisual; }

bool PlatformPutRect(PlatformWindow* window, int x, int y, int width, int height, const uint32_t* pixels)
{
    if (!PlatformCanPutRect(window) || width <= 0 || height <= 0 || !pixels) return false;
    // Only where the last presentation was of this size: the back buffer and the window agree
    // on where the rectangle is.
    int w = 0, h = 0;
    SDL_GL_GetDrawableSize(window->sdl, &w, &h);
    if (w != copyWidth || h != copyHeight || x < 0 || y < 0 || x + width > w || y + height > h) return false;
    XImage* image = XCreateImage(copyDisplay, putVisual, (unsigned)putDepth, ZPixmap, 0, (char*)pixels, (unsigned)width,
                                 (unsigned)height, 32, width * 4);
    if (!image) return false;
    WaitForRefresh(window);
    XPutImage(copyDisplay, copyDrawable, putGC, image, 0, 0, x, h - (y + height), (unsigned)width, (unsigned)height);
    XFlush(copyDisplay);
    image->data = nullptr;  // the caller's pixels
    XDestroyImage(image);
    return true;
}

void ForgetSwapRect(PlatformWindow* window)
{
    if (copyWindow != window) return;
    copyWindow = nullptr;
    if (putGC) XFreeGC(copyDisplay, putGC);
    putGC = nullptr;
    putVisual = nullptr;
}
