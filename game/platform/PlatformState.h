// PlatformState.h -- what the platform's own units share: the window records, the live
// windows, the video subsystem and the full-screen mode. Included only inside game/platform/.
#pragma once
#include <SDL.h>

#include <csignal>

#include "platform/Platform.h"

struct PlatformInstance {
    char className[64];  // the registered class, empty when none
    SDL_Surface* icon;   // the class icon, null when none
};
extern PlatformInstance theInstance;

struct PlatformWindow {
    SDL_Window* sdl;
    bool formatMatched;     // the surface has the pixel format asked for
    bool obscured;          // the window system says every pixel is covered by other windows
    unsigned long xWindow;  // the X window, 0 on other drivers
    bool gone;              // another program destroyed the window (X11); the game is told once
};

struct PlatformGLContext {
    SDL_GLContext gl;
};

enum {
    MAX_WINDOWS = 8
};
extern PlatformWindow* windows[MAX_WINDOWS];  // live windows; the first is the game window
extern bool videoUp;                          // SDL's video subsystem is initialised

// Starts SDL's video subsystem once (with the game's hints); false when there is no display.
bool EnsureVideo();
// Whether the video subsystem will run on X11: the driver named, or else X11 where the
// environment names an X display and no Wayland compositor (which comes first). Environment only.
bool SdlVideoWillBeX11();
// Keeps Xext from printing about an extension the X server lacks (XExtensions.cpp).
void QuietXExtensions();
// The GL driver loaded on a thread of its own while the video subsystem starts, where SDL will
// run on X11 (DriverWarmUp.cpp): once per process, before SDL_InitSubSystem(SDL_INIT_VIDEO).
void StartDriverWarmUp();
// The game's context holds the driver now: the warm-up may end its own display.
void ReleaseDriverWarmUp();
// Waits for the warm-up's end (at shutdown, and at exit without one).
void EndDriverWarmUp();
// The live window of an SDL window id; the game window when none matches.
PlatformWindow* WindowFromId(Uint32 id);

// The visibility of a window where SDL does not tell (X11: VisibilityNotify): asks the window
// system for the window's visibility changes and its destruction; harmless on other drivers.
void WatchVisibility(PlatformWindow* window);
// Before SDL's video starts: X errors on a window another program destroyed end nothing (all
// others go where they went).
void CatchGoneWindowErrors();
// Takes note of a window-system event SDL passes on raw (SDL_SYSWMEVENT); true when it told a
// window's visibility, or that another program destroyed it.
bool NoteVisibility(const SDL_Event& event);
// A window another program destroyed (its DestroyNotify, or an X error on it: such errors end
// nothing), not yet told: *message becomes its PM_CLOSE, so that the game ends in order as by
// its close box. false when there is none.
bool WindowGoneMessage(PlatformMessage* message);

// The clocks' side of the swap's pacing: true while the tests' virtual clock runs; sleeps (or
// moves the virtual clock on) until the counter reads `counter`, or for `seconds`.
bool VirtualClockRunning();
void SleepUntilCounter(uint64_t counter);
void SleepSeconds(double seconds);
// Forgets the time of the previous presentation (the clock it was read from went away).
void ResetPacing();
// Forgets what a window that goes could present part of its back buffer with.
void ForgetSwapRect(PlatformWindow* window);

// The full-screen mode: asked for by PlatformChangeDisplayMode, taken by the next popup window.
extern bool modePending;            // a full-screen mode is asked for
extern SDL_DisplayMode wantedMode;  // that mode
extern PlatformWindow* fullWindow;  // the window that holds the display in that mode
// The desktop's own mode: asked for by PlatformUseDesktopMode, taken by the next popup window.
extern bool desktopPending;            // full screen at the desktop's own resolution is asked for
extern PlatformWindow* desktopWindow;  // the window that covers the desktop in its own mode
// Has the window's X connection report the display's mode changes (SDL_SYSWMEVENT).
void WatchDisplayMode(PlatformWindow* window);
// On such a report while a window holds the display: a mode another program set becomes the
// game's, the window covering it (its size message follows).
void FollowDisplayMode(const SDL_Event& e);

// The desktop as the game found it (Desktop.cpp).
struct _XDisplay;     // Xlib's Display
struct DesktopState;  // DesktopState.h
enum DesktopOrigin : int;
// The X connection of an SDL window; null when SDL does not run it on X11.
_XDisplay* XDisplayOf(SDL_Window* window);
// Keeps what the display shows, and writes the state file, before the game first changes `what`
// (DESKTOP_MODE, DESKTOP_GAMMA) of it; true when it is kept (it may be already). false where
// there is no X display with RandR 1.2: nothing of it can be changed or put back there.
bool KeepDesktop(SDL_Window* window, uint32_t what);
// What KeepDesktop kept; null when the game has changed nothing. Its origin (DesktopOrigin):
// read from the display by this game, or taken from the file of another game of the desktop.
const DesktopState* KeptDesktop();
DesktopOrigin KeptDesktopOrigin();
// Whether this game is the one to put the desktop back (no other game of the desktop still
// runs); asked at the end, the answer holds from then on.
bool DesktopOursToRestore();
// The last game of the desktop to end puts back everything the games changed, exactly as it was
// kept, and removes the state file once the display reads back so; any other leaves both alone.
void ReleaseDesktop();
extern int desktopFileFd;   // the shared state file, held shared while the game runs; -1 without one
extern int desktopImageFd;  // a memory file with the kept state's file image; -1 without one

// Signals.cpp: a polite signal arrived and no PM_CLOSE has been handed out for it yet.
extern volatile sig_atomic_t politeSignal;
// Signals.cpp: readable (a byte per signal) once a polite signal arrived; -1 when signals are not
// caught. A blocking wait polls it and then looks at politeSignal.
extern int signalWakeFd;
