// Gamma.cpp -- the display's gamma ramps: on X11 those of the outputs' CRTCs, through XRandR on the
// game window's own X connection, as the desktop's brightness tools set them.
#include "platform/PlatformState.h"

#include "platform/DesktopState.h"

#include <X11/extensions/Xrandr.h>

#include <vector>

// ---- gamma ramp --------------------------------------------------------------------

namespace {

// The active CRTCs of the game window's screen that take a gamma ramp, with their ramp sizes.
struct GammaCrtc {
    RRCrtc crtc;
    int size;
};

std::vector<GammaCrtc> ActiveGammaCrtcs(Display* display)
{
    std::vector<GammaCrtc> found;
    if (!DesktopHasRandR(display)) return found;
    XRRScreenResources* res = XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!res) return found;
    for (int i = 0; i < res->ncrtc; i++) {
        XRRCrtcInfo* info = XRRGetCrtcInfo(display, res, res->crtcs[i]);
        const bool active = info && info->mode != None;
        if (info) XRRFreeCrtcInfo(info);
        if (!active) continue;
        const int size = XRRGetCrtcGammaSize(display, res->crtcs[i]);
        if (size >= 2 && size <= kDesktopMaxGamma) found.push_back({res->crtcs[i], size});
    }
    XRRFreeScreenResources(res);
    return found;
}

// Entry i of a ramp of n entries, read off a ramp of m entries by linear interpolation.
uint16_t Resample(const uint16_t* from, int m, int i, int n)
{
    if (m == n) return from[i];
    const double pos = (double)i * (m - 1) / (n - 1);
    const int k = (int)pos;
    if (k >= m - 1) return from[m - 1];
    const double f = pos - k;
    return (uint16_t)(from[k] * (1 - f) + from[k + 1] * f + 0.5);
}

Display* GameDisplay() { return videoUp && windows[0] ? XDisplayOf(windows[0]->sdl) : nullptr; }

}  // namespace

bool PlatformGetGammaRamp(uint16_t ramp[PLATFORM_GAMMA_RAMP_SIZE])
{
    Display* display = GameDisplay();
    if (!ramp || !display) return false;
    std::vector<GammaCrtc> crtcs = ActiveGammaCrtcs(display);
    if (crtcs.empty()) return false;
    XRRCrtcGamma* g = XRRGetCrtcGamma(display, crtcs[0].crtc);
    if (!g) return false;
    const bool ok = g->size >= 2;
    for (int k = 0; ok && k < 256; k++) {
        ramp[k] = Resample(g->red, g->size, k, 256);
        ramp[256 + k] = Resample(g->green, g->size, k, 256);
        ramp[512 + k] = Resample(g->blue, g->size, k, 256);
    }
    XRRFreeGamma(g);
    return ok;
}

bool PlatformSetGammaRamp(const uint16_t ramp[PLATFORM_GAMMA_RAMP_SIZE])
{
    Display* display = GameDisplay();
    if (!ramp || !display) return false;
    std::vector<GammaCrtc> crtcs = ActiveGammaCrtcs(display);
    // The desktop's own ramps are kept (and written down) before the first change.
    if (crtcs.empty() || !KeepDesktop(windows[0]->sdl, DESKTOP_GAMMA)) return false;
    for (const GammaCrtc& c : crtcs) {
        XRRCrtcGamma* g = XRRAllocGamma(c.size);
        if (!g) continue;
        for (int i = 0; i < c.size; i++) {
            g->red[i] = Resample(ramp, 256, i, c.size);
            g->green[i] = Resample(ramp + 256, 256, i, c.size);
            g->blue[i] = Resample(ramp + 512, 256, i, c.size);
        }
        XRRSetCrtcGamma(display, c.crtc, g);
        XRRFreeGamma(g);
    }
    XFlush(display);
    return true;
}

bool PlatformRestoreGammaRamp()
{
    const DesktopState* desktop = KeptDesktop();
    Display* display = GameDisplay();
    if (!desktop || !(desktop->what & DESKTOP_GAMMA) || !display) return false;
    // While another game of this desktop runs, the ramps are its to put back when it ends.
    if (!DesktopOursToRestore()) return false;
    std::string why;
    return DesktopApply(display, *desktop, DESKTOP_GAMMA, &why, KeptDesktopOrigin()) == DESKTOP_APPLIED;
}
