// Gamma.cpp -- reading and setting the display's gamma ramp.
#include "platform/PlatformState.h"

// ---- gamma ramp --------------------------------------------------------------------

bool PlatformGetGammaRamp(uint16_t ramp[PLATFORM_GAMMA_RAMP_SIZE])
{
    if (!ramp || !videoUp || !windows[0]) return false;
    return SDL_GetWindowGammaRamp(windows[0]->sdl, ramp, ramp + 256, ramp + 512) == 0;
}

bool PlatformSetGammaRamp(const uint16_t ramp[PLATFORM_GAMMA_RAMP_SIZE])
{
    if (!ramp || !videoUp || !windows[0]) return false;
    bool ok = SDL_SetWindowGammaRamp(windows[0]->sdl, ramp, ramp + 256, ramp + 512) == 0;
    if (!ok) SDL_ClearError();
    return ok;
}
