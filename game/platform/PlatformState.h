// PlatformState.h -- what the platform's own units share: the window records, the live
// windows, the video subsystem and the full-screen mode. Included only inside game/platform/.
#pragma once
#include <SDL.h>

#include "platform/Platform.h"

struct PlatformInstance {
    char className[64];  // the registered class, empty when none
    SDL_Surface* icon;   // the class icon, null when none
};
extern PlatformInstance theInstance;

struct PlatformWindow {
    SDL_Window* sdl;
    bool formatMatched;  // the surface has the pixel format asked for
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
// The live window of an SDL window id; the game window when none matches.
PlatformWindow* WindowFromId(Uint32 id);

// The full-screen mode: asked for by PlatformChangeDisplayMode, taken by the next popup window.
extern bool modePending;            // a full-screen mode is asked for
extern SDL_DisplayMode wantedMode;  // that mode
extern PlatformWindow* fullWindow;  // the window that holds the display in that mode
