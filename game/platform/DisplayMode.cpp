// DisplayMode.cpp -- reading the display mode, asking for a full-screen one and putting it back.
#include "platform/PlatformState.h"

// ---- display modes -----------------------------------------------------------------

bool modePending;
SDL_DisplayMode wantedMode;
PlatformWindow* fullWindow;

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
    return true;
}

void PlatformRestoreDisplayMode()
{
    if (fullWindow && videoUp) SDL_SetWindowFullscreen(fullWindow->sdl, 0);
    fullWindow = nullptr;
    modePending = false;
}

bool PlatformDisplayModeChanged() { return fullWindow != nullptr; }
