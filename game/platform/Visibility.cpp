// Visibility.cpp -- whether anybody can see a window, where SDL does not tell: on X11 the
// window's VisibilityNotify events (fully covered by other windows, an X screen locker's
// included), which SDL passes on raw once asked to; and a window another program destroyed,
// whose X errors would otherwise end the program before the game is recorded.
#include "platform/PlatformState.h"

#include <SDL_syswm.h>

#if defined(SDL_VIDEO_DRIVER_X11)
namespace {

// The X windows of the game that another program destroyed: requests on them fail for as long
// as the program still names them (its frames, SDL's own end of them), and that is no error.
unsigned long goneWindows[8];
int nGone;

bool KnownGone(unsigned long xid)
{
    for (int i = 0; i < nGone; i++)
        if (goneWindows[i] == xid) return true;
    return false;
}

void MarkGone(unsigned long xid)
{
    for (PlatformWindow* w : windows)
        if (w && w->xWindow == xid) w->gone = true;
    if (!KnownGone(xid) && nGone < (int)(sizeof goneWindows / sizeof goneWindows[0])) goneWindows[nGone++] = xid;
}

// Every other error goes on as before: to SDL's handler while the video subsystem runs (it puts
// the display modes back, then hands over to what it found: this one), and from there, or
// without SDL's, to the handler the process had (Xlib's, which ends it).
int (*baseHandler)(Display*, XErrorEvent*);
int (*sdlHandler)(Display*, XErrorEvent*);
bool inSdlHandler;

// The first error code of the GLX extension on the game's display, looked up while the window
// is made (a handler may not ask the server); 0 when unknown. A frame presented to a window that
// is gone fails with GLX's own error for a missing drawable.
int glxErrorBase;

// The GLX protocol's errors, counted from its first error code, that name a missing drawable.
enum { kGlxBadDrawable = 2, kGlxBadCurrentWindow = 5, kGlxBadCurrentDrawable = 11, kGlxBadWindow = 12 };

bool NoWindowError(int code)
{
    if (code == BadWindow || code == BadDrawable) return true;
    if (glxErrorBase == 0 || code < glxErrorBase) return false;
    const int glx = code - glxErrorBase;
    return glx == kGlxBadDrawable || glx == kGlxBadCurrentWindow || glx == kGlxBadCurrentDrawable ||
           glx == kGlxBadWindow;
}

int OnXError(Display* display, XErrorEvent* e)
{
    const bool noWindow = NoWindowError(e->error_code);
    bool ours = KnownGone(e->resourceid);
    for (PlatformWindow* w : windows) ours = ours || (w && w->xWindow && w->xWindow == e->resourceid && noWindow);
    if (ours) {
        MarkGone(e->resourceid);
        return 0;
    }
    // Once a window of the game is gone, SDL's own end of it asks about windows around it that
    // it can no longer find (its parent, its frame): the same cause, the game ends anyway.
    if (nGone > 0 && noWindow) return 0;
    if (sdlHandler && videoUp && !inSdlHandler) {
        inSdlHandler = true;
        const int result = sdlHandler(display, e);
        inSdlHandler = false;
        return result;
    }
    return baseHandler ? baseHandler(display, e) : 0;
}

}  // namespace
#endif

void CatchGoneWindowErrors()
{
#if defined(SDL_VIDEO_DRIVER_X11)
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(OnXError);
    if (previous != OnXError) baseHandler = previous;
#endif
}

void WatchVisibility(PlatformWindow* window)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window || !SDL_GetWindowWMInfo(window->sdl, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_ClearError();
        return;
    }
    Display* display = info.info.x11.display;
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(display, info.info.x11.window, &attributes)) return;
    // SDL's own event mask stays; the visibility changes come on top.
    XSelectInput(display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask | StructureNotifyMask);
    window->xWindow = info.info.x11.window;
    int opcode = 0, firstEvent = 0, firstError = 0;
    if (XQueryExtension(display, "GLX", &opcode, &firstEvent, &firstError)) glxErrorBase = firstError;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // Over SDL's own handler, which the video's start set (and its end puts back what it found).
    int (*previous)(Display*, XErrorEvent*) = XSetErrorHandler(OnXError);
    if (previous != OnXError) sdlHandler = previous;
#else
    (void)window;
#endif
}

bool NoteVisibility(const SDL_Event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
    if (x.type == DestroyNotify) {
        for (PlatformWindow* w : windows)
            if (w && w->xWindow && w->xWindow == x.xdestroywindow.window) MarkGone(w->xWindow);
        return true;
    }
    if (x.type != VisibilityNotify) return false;
    for (PlatformWindow* w : windows)
        if (w && w->xWindow == x.xvisibility.window) w->obscured = x.xvisibility.state == VisibilityFullyObscured;
    return true;
#else
    (void)event;
    return false;
#endif
}

bool PlatformWindowVisible(PlatformWindow* window)
{
    if (!window) return true;
    const Uint32 flags = SDL_GetWindowFlags(window->sdl);
    return !(flags & (SDL_WINDOW_HIDDEN | SDL_WINDOW_MINIMIZED)) && !window->obscured;
}

bool WindowGoneMessage(PlatformMessage* message)
{
    for (PlatformWindow* w : windows)
        if (w && w->gone && w->sdl) {
            w->gone = false;  // told once; its requests stay harmless
            *message = PlatformMessage{w, PM_CLOSE, 0, 0};
            return true;
        }
    return false;
}
