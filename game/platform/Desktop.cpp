// Desktop.cpp -- the desktop's display as the game found it: kept, together with its state file in
// the game folder, before the game first changes the display mode or the gamma ramps; put back
// exactly at the end; and recovered at start from a file a game left when it died without
// restoring.
#include "platform/PlatformState.h"

#include "platform/DesktopState.h"

#include <SDL_syswm.h>

#include <unistd.h>

static DesktopState kept;       // what the display showed; kept.what: what the game has changed since
static bool keptValid;          // kept holds a state (from the first change to the end)
static bool fileOfAnotherGame;  // the folder's state file belongs to a game that still runs
int desktopFileFd = -1;         // the open, locked state file, -1 without one; read by the crash handler

Display* XDisplayOf(SDL_Window* window)
{
    if (!window) return nullptr;
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) {
        SDL_ClearError();
        return nullptr;
    }
    return info.info.x11.display;
}

const DesktopState* KeptDesktop() { return keptValid ? &kept : nullptr; }

bool KeepDesktop(SDL_Window* window, uint32_t what)
{
    if (keptValid && (kept.what & what) == what) return true;
    Display* game = XDisplayOf(window);
    if (!game) return false;
    if (!keptValid) {
        // A connection of its own, so that Xlib's idea of the screen (its size in millimetres
        // too) is today's and not the one the game's connection started with.
        Display* fresh = XOpenDisplay(DisplayString(game));
        const bool read = fresh && DesktopCapture(fresh, &kept);
        if (fresh) XCloseDisplay(fresh);
        if (!read) return false;
        kept.display = DisplayString(game);
        kept.what = 0;
        keptValid = true;
    }
    kept.what |= what;
    // The file first, the change after: a game that dies in between leaves a file that says
    // a little more than it changed, which putting back takes in its stride.
    if (!fileOfAnotherGame) {
        const int fd = DesktopWriteFile(DESKTOP_STATE_FILE, kept);
        if (fd >= 0) {
            const int old = desktopFileFd;
            desktopFileFd = fd;
            if (old >= 0) close(old);
        }
    }
    return true;
}

void ReleaseDesktop()
{
    if (!keptValid) return;
    // A connection of its own again: the game's may hold a stale idea of the screen's size.
    if (Display* display = XOpenDisplay(kept.display.c_str())) {
        DesktopApply(display, kept, kept.what);
        XCloseDisplay(display);
    }
    DesktopRemoveFile(DESKTOP_STATE_FILE, desktopFileFd);
    desktopFileFd = -1;
    kept = DesktopState();
    keptValid = false;
}

void PlatformRecoverDesktop()
{
    // A file whose game still runs (a second start in the same folder) is that game's: this one
    // then keeps what it changes in memory only.
    fileOfAnotherGame = DesktopRecover(DESKTOP_STATE_FILE) == DESKTOP_STILL_RUNNING;
}
