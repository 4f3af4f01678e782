// Visibility.cpp -- whether anybody can see a window, where SDL does not tell: on X11 the
// window's VisibilityNotify events (fully covered by other windows, an X screen locker's
// included), which SDL passes on raw once asked to.
#include "platform/PlatformState.h"

#include <SDL_syswm.h>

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
    XSelectInput(display, info.info.x11.window, attributes.your_event_mask | VisibilityChangeMask);
    window->xWindow = info.info.x11.window;
    SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
#else
    (void)window;
#endif
}

bool NoteVisibility(const SDL_Event& event)
{
#if defined(SDL_VIDEO_DRIVER_X11)
    if (event.type != SDL_SYSWMEVENT || !event.syswm.msg || event.syswm.msg->subsystem != SDL_SYSWM_X11) return false;
    const XEvent& x = event.syswm.msg->msg.x11.event;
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
