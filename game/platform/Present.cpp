// Present.cpp -- the presentation of frames: at most one per refresh of the display, the whole
// back buffer by the swap, or a rectangle of it where the window system can copy one and keep
// the back buffer as it is (X11 with GLX_MESA_copy_sub_buffer).
#include "platform/PlatformState.h"

#include <SDL_syswm.h>

#include <GL/glx.h>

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

void ForgetSwapRect(PlatformWindow* window)
{
    if (copyWindow == window) copyWindow = nullptr;
}
