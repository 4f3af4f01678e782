// DisplayMode.cpp -- reading the display mode, asking for a full-screen one or for the desktop's
// own, putting it back, following a mode that another program sets while the game holds the
// display, and the desktop's scale.
#include "platform/PlatformState.h"

#include "core/DisplayRecord.h"

#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <cstdlib>
#include <cstring>

// ---- display modes -----------------------------------------------------------------

bool modePending;
SDL_DisplayMode wantedMode;
PlatformWindow* fullWindow;
bool desktopPending;
PlatformWindow* desktopWindow;

static int ModeBits(const SDL_DisplayMode& m)
{
    int bits = SDL_BITSPERPIXEL(m.format);
    // 24-bit colour in 32-bit pixels: what a 32-bit request means.
    if (bits == 24 && SDL_BYTESPERPIXEL(m.format) == 4) return 32;
    return bits;
}

bool PlatformGetCurrentDisplayMode(PlatformDisplayMode* mode)
{
    if (!mode || !EnsureVideo()) return false;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(0, &m) != 0) return false;
    mode->width = m.w;
    mode->height = m.h;
    mode->bitsPerPixel = ModeBits(m);
    mode->refreshRate = m.refresh_rate;
    return true;
}

bool PlatformChangeDisplayMode(int width, int height, int bitsPerPixel)
{
    if (!EnsureVideo()) return false;
    if (width <= 0 || height <= 0) return false;
    if (bitsPerPixel != 15 && bitsPerPixel != 16 && bitsPerPixel != 24 && bitsPerPixel != 32) return false;
    int n = SDL_GetNumDisplayModes(0);
    bool found = false;
    SDL_DisplayMode best{};
    for (int i = 0; i < n; i++) {
        SDL_DisplayMode m;
        if (SDL_GetDisplayMode(0, i, &m) != 0 || m.w != width || m.h != height) continue;
        // An X display keeps its depth for its whole life: a mode of the right size serves any
        // depth, the pixel format then gets the colour bits. The exact depth is preferred.
        if (!found || (ModeBits(m) == bitsPerPixel && ModeBits(best) != bitsPerPixel)) best = m;
        found = true;
    }
    // Some displays list no modes at all; their desktop mode is still one they can show.
    SDL_DisplayMode desk;
    if (!found && SDL_GetDesktopDisplayMode(0, &desk) == 0 && desk.w == width && desk.h == height) {
        best = desk;
        found = true;
    }
    if (!found) return false;
    wantedMode = best;
    modePending = true;
    desktopPending = false;
    return true;
}

bool PlatformUseDesktopMode()
{
    if (!EnsureVideo()) return false;
    modePending = false;
    desktopPending = true;
    return true;
}

void PlatformRestoreDisplayMode()
{
    if (fullWindow && videoUp) SDL_SetWindowFullscreen(fullWindow->sdl, 0);
    fullWindow = nullptr;
    modePending = false;
}

bool PlatformDisplayModeChanged() { return fullWindow != nullptr; }

// ---- the desktop's scale -----------------------------------------------------------

int PlatformDesktopScale()
{
    if (!videoUp) return 1;
    int scale = 1;
    const char* driver = SDL_GetCurrentVideoDriver();
    if (!driver || std::strcmp(driver, "x11") != 0) return scale;
    // The resource database comes with a connection; one of its own, since SDL's is not at hand
    // before the first window. Read at each window's making: the desktop may have changed it.
    if (Display* display = XOpenDisplay(nullptr)) {
        if (const char* dpi = XGetDefault(display, "Xft", "dpi")) scale = DesktopScaleFromDpi(std::atof(dpi));
        XCloseDisplay(display);
    }
    return scale;
}

// ---- following another program's mode ----------------------------------------------

static int randrEventBase = -1;  // RandR's first event number on the game's X connection; -1: not watched

void WatchDisplayMode(PlatformWindow* window)
{
    Display* display = window ? XDisplayOf(window->sdl) : nullptr;
    int opcode = 0, errorBase = 0;
    if (!display || !XQueryExtension(display, "RANDR", &opcode, &randrEventBase, &errorBase) ||
        !XRRQueryExtension(display, &randrEventBase, &errorBase)) {
        randrEventBase = -1;
        return;
    }
    // SDL watches the outputs on the root window itself; the mask keeps that and adds the
    // screen's and the CRTCs' changes.
    XRRSelectInput(display, DefaultRootWindow(display),
                   RRScreenChangeNotifyMask | RRCrtcChangeNotifyMask | RROutputChangeNotifyMask);
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
}

// The size of the mode the CRTC under the window's corner shows; false when none does.
static bool ShownModeSize(Display* display, int x, int y, int* width, int* height)
{
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res) return false;
    bool found = false;
    for (int i = 0; i < res->ncrtc && !found; i++) {
        XRRCrtcInfo* c = XRRGetCrtcInfo(display, res, res->crtcs[i]);
        if (!c) continue;
        if (c->mode != None && x >= c->x && y >= c->y && x < c->x + (int)c->width && y < c->y + (int)c->height) {
            *width = (int)c->width;
            *height = (int)c->height;
            found = true;
        }
        XRRFreeCrtcInfo(c);
    }
    XRRFreeScreenResources(res);
    return found;
}

// Sets the X window of an SDL window to the rectangle; SDL keeps its own idea of the size, which
// the ConfigureNotify that follows brings up to date.
static void MoveResizeXWindow(Display* display, SDL_Window* window, int x, int y, int w, int h)
{
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (SDL_GetWindowWMInfo(window, &info) && info.subsystem == SDL_SYSWM_X11) {
        XMoveResizeWindow(display, info.info.x11.window, x, y, (unsigned)w, (unsigned)h);
        XFlush(display);
    }
}

void FollowDisplayMode(const SDL_Event& e)
{
    PlatformWindow* holder = fullWindow ? fullWindow : desktopWindow;
    if (!holder || randrEventBase < 0 || e.type != SDL_SYSWMEVENT || !e.syswm.msg ||
        e.syswm.msg->subsystem != SDL_SYSWM_X11)
        return;
    XEvent x = e.syswm.msg->msg.x11.event;
    if (x.type == randrEventBase + RRScreenChangeNotify)
        XRRUpdateConfiguration(&x);
    else if (x.type != randrEventBase + RRNotify)
        return;
    Display* display = XDisplayOf(holder->sdl);
    int wx = 0, wy = 0, w = 0, h = 0;
    SDL_GetWindowPosition(holder->sdl, &wx, &wy);
    if (!display || !ShownModeSize(display, wx, wy, &w, &h)) return;
    if (!fullWindow) {
        // Over the desktop's own mode the window covers whatever mode the display shows now.
        int cw = 0, ch = 0;
        SDL_GetWindowSize(holder->sdl, &cw, &ch);
        if (cw != w || ch != h) MoveResizeXWindow(display, holder->sdl, wx, wy, w, h);
        SDL_ClearError();
        return;
    }
    if (w == wantedMode.w && h == wantedMode.h) return;  // the game's own mode (its own switch, too)
    // Another program changed the mode: the game takes it as its own, so that the window covers
    // the display again and the game lays itself out at the new size (a PM_SIZE follows).
    SDL_DisplayMode want = wantedMode, closest;
    want.w = w;
    want.h = h;
    want.refresh_rate = 0;
    const int index = SDL_GetWindowDisplayIndex(fullWindow->sdl);
    if (!SDL_GetClosestDisplayMode(index < 0 ? 0 : index, &want, &closest)) {
        SDL_ClearError();
        return;
    }
    wantedMode = closest;
    // SDL takes the mode as the window's (and reports the new size), but leaves the X window at
    // its old size where no window manager resizes full-screen windows: that is done here.
    SDL_SetWindowDisplayMode(fullWindow->sdl, &closest);
    MoveResizeXWindow(display, fullWindow->sdl, wx, wy, closest.w, closest.h);
    SDL_ClearError();
}
