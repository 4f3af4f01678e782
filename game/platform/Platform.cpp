// Platform.cpp -- the platform services on SDL2: windows, GL contexts, the message queue,
// display modes, the pointer, message boxes, the gamma ramp and the clocks.
#include "platform/Platform.h"

#include <SDL.h>

#include <cstdio>
#include <cstring>
#include <vector>

#include "platform/Png.h"

// ---- program and window class ------------------------------------------------------

struct PlatformInstance {
    char className[64];   // the registered class, empty when none
    SDL_Surface* icon;    // the class icon, null when none
};
static PlatformInstance theInstance;

PlatformInstance* PlatformCurrentInstance() { return &theInstance; }

// The class icon from a PNG or BMP file; null when it is missing or unreadable.
static SDL_Surface* LoadIcon(const char* file) {
    size_t n = std::strlen(file);
    if (n < 4 || std::strcmp(file + n - 4, ".png") != 0) return SDL_LoadBMP(file);
    std::FILE* f = std::fopen(file, "rb");
    if (!f) return nullptr;
    std::vector<unsigned char> bytes;
    unsigned char chunk[4096];
    size_t got;
    while ((got = std::fread(chunk, 1, sizeof chunk, f)) > 0 && bytes.size() < ((size_t)16 << 20))
        bytes.insert(bytes.end(), chunk, chunk + got);
    std::fclose(f);
    std::vector<unsigned char> rgba;
    int w = 0, h = 0;
    if (!DecodePng(bytes.data(), bytes.size(), &rgba, &w, &h)) return nullptr;
    SDL_Surface* s = SDL_CreateRGBSurfaceWithFormat(0, w, h, 32, SDL_PIXELFORMAT_RGBA32);
    if (!s) return nullptr;
    for (int y = 0; y < h; y++)
        std::memcpy((unsigned char*)s->pixels + (size_t)y * s->pitch, &rgba[(size_t)y * w * 4], (size_t)w * 4);
    return s;
}

bool PlatformClassIcon(PlatformInstance* instance, int* width, int* height) {
    if (!instance || !instance->icon) return false;
    if (width) *width = instance->icon->w;
    if (height) *height = instance->icon->h;
    return true;
}

void PlatformRegisterClass(PlatformInstance* instance, const char* className, const char* iconFile) {
    if (!instance) return;
    PlatformUnregisterClass(instance, instance->className);
    std::snprintf(instance->className, sizeof instance->className, "%s", className ? className : "");
    instance->icon = iconFile ? LoadIcon(iconFile) : nullptr;
    if (!instance->icon) SDL_ClearError();
}

void PlatformUnregisterClass(PlatformInstance* instance, const char* className) {
    if (!instance || !className || std::strcmp(instance->className, className) != 0) return;
    if (instance->icon) SDL_FreeSurface(instance->icon);
    instance->icon = nullptr;
    instance->className[0] = 0;
}

// ---- the window system -------------------------------------------------------------

struct PlatformWindow {
    SDL_Window* sdl;
    bool formatMatched;  // the surface has the pixel format asked for
};

struct PlatformGLContext {
    SDL_GLContext gl;
};

enum { MAX_WINDOWS = 8 };
static PlatformWindow* windows[MAX_WINDOWS];  // live windows; the first is the game window
static bool videoUp;                          // SDL's video subsystem is initialised
static bool pointerShown = true;              // wanted pointer visibility, kept across restarts

static bool EnsureVideo() {
    if (videoUp) return true;
    // The window procedure sees the close request itself; SDL must not turn it into a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The mouse is captured while a button is held, so a button released outside the
    // window still arrives (a right-button turn of the table must not stay on). Positions
    // stay relative to the client area and may then lie outside it.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // A full-screen game stays in its mode when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoUp = true;
    SDL_ShowCursor(pointerShown ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

static PlatformWindow* WindowFromId(Uint32 id) {
    for (PlatformWindow* w : windows)
        if (w && SDL_GetWindowID(w->sdl) == id) return w;
    return windows[0];
}

// ---- display modes -----------------------------------------------------------------

static bool modePending;            // a full-screen mode is asked for
static SDL_DisplayMode wantedMode;  // that mode
static PlatformWindow* fullWindow;  // the window that holds the display in that mode

static int ModeBits(const SDL_DisplayMode& m) {
    int bits = SDL_BITSPERPIXEL(m.format);
    // 24-bit colour in 32-bit pixels: what a 32-bit request means.
    if (bits == 24 && SDL_BYTESPERPIXEL(m.format) == 4) return 32;
    return bits;
}

bool PlatformGetCurrentDisplayMode(PlatformDisplayMode* mode) {
    if (!mode || !EnsureVideo()) return false;
    SDL_DisplayMode m;
    if (SDL_GetCurrentDisplayMode(0, &m) != 0) return false;
    mode->width = m.w;
    mode->height = m.h;
    mode->bitsPerPixel = ModeBits(m);
    mode->refreshRate = m.refresh_rate;
    return true;
}

bool PlatformChangeDisplayMode(int width, int height, int bitsPerPixel) {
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

void PlatformRestoreDisplayMode() {
    if (fullWindow && videoUp) SDL_SetWindowFullscreen(fullWindow->sdl, 0);
    fullWindow = nullptr;
    modePending = false;
}

bool PlatformDisplayModeChanged() { return fullWindow != nullptr; }

// ---- window and GL context ---------------------------------------------------------

static void SetPixelFormatAttributes(int colorBits, int depthBits) {
    SDL_GL_ResetAttributes();
    int low = colorBits & 0xFF;
    bool small = low > 0 && low <= 16;
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, small ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, small ? 6 : 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, small ? 5 : 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, 0);
}

PlatformWindow* PlatformCreateWindow(const char* className, const char* title, int width, int height,
                                     bool popup, int colorBits, int depthBits) {
    // No window system takes a window without pixels.
    if (width <= 0 || height <= 0) return nullptr;
    if (!EnsureVideo()) return nullptr;
    int slot = 0;
    while (slot < MAX_WINDOWS && windows[slot]) slot++;
    if (slot == MAX_WINDOWS) return nullptr;

    bool fullScreen = popup && modePending && !fullWindow;
    // A window larger than the display is cut to the display's size, as desktops do.
    SDL_DisplayMode desk;
    if (!fullScreen && SDL_GetDesktopDisplayMode(0, &desk) == 0 && desk.w > 0 && desk.h > 0) {
        if (width > desk.w) width = desk.w;
        if (height > desk.h) height = desk.h;
    }

    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (popup) flags |= SDL_WINDOW_BORDERLESS;
    SetPixelFormatAttributes(colorBits, depthBits);
    bool matched = true;
    if (width > 16384 || height > 16384) return nullptr;  // beyond any GL surface
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", 0, 0, width, height, flags);
    if (!sdl) {
        // No visual with that format: fall back to the display's default GL format.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        matched = false;
        sdl = SDL_CreateWindow(title ? title : "", 0, 0, width, height, flags);
    }
    if (!sdl) return nullptr;

    PlatformWindow* w = new PlatformWindow{sdl, matched};
    windows[slot] = w;
    if (theInstance.icon && className && std::strcmp(className, theInstance.className) == 0)
        SDL_SetWindowIcon(sdl, theInstance.icon);

    if (fullScreen) SDL_SetWindowDisplayMode(sdl, &wantedMode);
    SDL_ShowWindow(sdl);
    if (fullScreen && SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0) fullWindow = w;
    if (!fullScreen) {
        // Window managers place the frame or the client at (0, 0); move so that the frame's
        // outer corner is at the screen's corner.
        int x = 0, y = 0;
        PlatformGetWindowOrigin(w, &x, &y);
        if (x != 0 || y != 0) {
            int top = 0, left = 0, bottom = 0, right = 0;
            if (SDL_GetWindowBordersSize(sdl, &top, &left, &bottom, &right) != 0) top = left = 0;
            SDL_SetWindowPosition(sdl, left, top);
        }
    }
    SDL_ClearError();
    return w;
}

void PlatformDestroyWindow(PlatformWindow* window) {
    if (!window) return;
    if (window == fullWindow) PlatformRestoreDisplayMode();
    for (PlatformWindow*& w : windows)
        if (w == window) w = nullptr;
    // The game window, when it goes, hands its place to the next.
    if (!windows[0])
        for (PlatformWindow*& w : windows)
            if (w) { windows[0] = w; w = nullptr; break; }
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void PlatformShutdown() {
    PlatformRestoreDisplayMode();
    for (PlatformWindow* w : windows)
        if (w) PlatformDestroyWindow(w);
    for (PlatformWindow*& w : windows) w = nullptr;
    PlatformFlushMessages();
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp = false;
}

void PlatformGetClientSize(PlatformWindow* window, int* width, int* height) {
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window->sdl, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void PlatformGetWindowOrigin(PlatformWindow* window, int* x, int* y) {
    int cx = 0, cy = 0, top = 0, left = 0, bottom = 0, right = 0;
    if (window) {
        SDL_GetWindowPosition(window->sdl, &cx, &cy);
        if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) != 0) top = left = 0;
    }
    if (x) *x = cx - left;
    if (y) *y = cy - top;
}

void PlatformFocusWindow(PlatformWindow* window) {
    if (window) SDL_RaiseWindow(window->sdl);
}

bool PlatformChoosePixelFormat(PlatformWindow* window) { return window && window->formatMatched; }

bool PlatformSetPixelFormat(PlatformWindow* window) {
    return window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_OPENGL);
}

PlatformGLContext* PlatformCreateContext(PlatformWindow* window) {
    if (!window) return nullptr;
    SDL_GLContext gl = SDL_GL_CreateContext(window->sdl);
    if (!gl) return nullptr;
    // Vertical sync where the display offers it; a refusal is fine.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_ClearError();
    return new PlatformGLContext{gl};
}

bool PlatformMakeCurrent(PlatformWindow* window, PlatformGLContext* context) {
    if (!videoUp) return !window && !context;
    return SDL_GL_MakeCurrent(window ? window->sdl : nullptr, context ? context->gl : nullptr) == 0;
}

void PlatformDeleteContext(PlatformGLContext* context) {
    if (!context) return;
    if (SDL_GL_GetCurrentContext() == context->gl) SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context->gl);
    delete context;
}

void PlatformSwapBuffers(PlatformWindow* window) {
    if (window) SDL_GL_SwapWindow(window->sdl);
}

void* PlatformGetProcAddress(const char* name) {
    if (!videoUp || !name) return nullptr;
    return SDL_GL_GetProcAddress(name);
}

int PlatformGetDepthBits() {
    if (!videoUp || !SDL_GL_GetCurrentContext()) return 0;
    int bits = 0;
    if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits) != 0) return 0;
    return bits;
}

// ---- messages ----------------------------------------------------------------------

enum { MAX_POSTED = 32 };
static PlatformMessage posted[MAX_POSTED];  // ring of messages posted by the game
static int postedHead, postedCount;
static bool quitPosted;
static int quitCode;

static unsigned KeyCode(const SDL_Keysym& k) {
    switch (k.scancode) {
    case SDL_SCANCODE_KP_PLUS: return PK_KEYPAD_PLUS;
    case SDL_SCANCODE_KP_MINUS: return PK_KEYPAD_MINUS;
    default: break;
    }
    switch (k.sym) {
    case SDLK_ESCAPE: return PK_ESCAPE;
    case SDLK_PLUS:
    case SDLK_EQUALS: return PK_PLUS;
    case SDLK_MINUS: return PK_MINUS;
    case SDLK_KP_PLUS: return PK_KEYPAD_PLUS;
    case SDLK_KP_MINUS: return PK_KEYPAD_MINUS;
    default: return PK_OTHER;
    }
}

// One SDL event in the window procedure's form; false for events the game has no use for.
static bool Translate(const SDL_Event& e, PlatformMessage* m) {
    *m = PlatformMessage{nullptr, PM_NONE, 0, 0};
    switch (e.type) {
    case SDL_KEYDOWN:
        m->window = WindowFromId(e.key.windowID);
        m->kind = PM_KEYDOWN;
        m->wParam = KeyCode(e.key.keysym);
        return true;
    case SDL_MOUSEMOTION:
        m->window = WindowFromId(e.motion.windowID);
        m->kind = PM_MOUSEMOVE;
        m->lParam = PlatformPackParam(e.motion.x, e.motion.y);
        return true;
    case SDL_MOUSEBUTTONDOWN:
    case SDL_MOUSEBUTTONUP: {
        bool down = e.type == SDL_MOUSEBUTTONDOWN;
        m->window = WindowFromId(e.button.windowID);
        if (e.button.button == SDL_BUTTON_LEFT) m->kind = down ? PM_LBUTTONDOWN : PM_LBUTTONUP;
        else if (e.button.button == SDL_BUTTON_RIGHT) m->kind = down ? PM_RBUTTONDOWN : PM_RBUTTONUP;
        else m->kind = PM_OTHER;
        m->lParam = PlatformPackParam(e.button.x, e.button.y);
        return true;
    }
    case SDL_WINDOWEVENT:
        m->window = WindowFromId(e.window.windowID);
        switch (e.window.event) {
        case SDL_WINDOWEVENT_SIZE_CHANGED:
            m->kind = PM_SIZE;
            m->lParam = PlatformPackParam(e.window.data1, e.window.data2);
            return true;
        case SDL_WINDOWEVENT_EXPOSED: m->kind = PM_PAINT; return true;
        case SDL_WINDOWEVENT_CLOSE: m->kind = PM_CLOSE; return true;
        default: return false;
        }
    case SDL_QUIT:
        // The session or a signal asks the program to end: the same as closing the window.
        m->window = windows[0];
        m->kind = PM_CLOSE;
        return true;
    default:
        return false;
    }
}

bool PlatformPeekMessage(PlatformMessage* message) {
    if (!message) return false;
    if (postedCount > 0) {
        *message = posted[postedHead];
        postedHead = (postedHead + 1) % MAX_POSTED;
        postedCount--;
        return true;
    }
    if (videoUp) {
        SDL_Event e;
        while (SDL_PollEvent(&e))
            if (Translate(e, message)) return true;
    }
    if (quitPosted) {
        quitPosted = false;
        *message = PlatformMessage{nullptr, PM_QUIT, (uintptr_t)(unsigned)quitCode, 0};
        return true;
    }
    return false;
}

void PlatformPostQuit(int exitCode) {
    quitPosted = true;
    quitCode = exitCode;
}

void PlatformPostMinimize(PlatformWindow* window) {
    if (postedCount == MAX_POSTED) return;  // a full queue drops the command, as a system queue does
    posted[(postedHead + postedCount) % MAX_POSTED] = PlatformMessage{window, PM_SYSCOMMAND, PSC_MINIMIZE, 0};
    postedCount++;
}

long PlatformDefaultMessage(const PlatformMessage* message) {
    if (message && message->kind == PM_SYSCOMMAND && message->wParam == PSC_MINIMIZE && message->window)
        SDL_MinimizeWindow(message->window->sdl);
    return 0;
}

void PlatformFlushMessages() {
    if (videoUp) {
        SDL_PumpEvents();
        SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
    }
    postedHead = postedCount = 0;
    quitPosted = false;
    quitCode = 0;
}

// ---- pointer and message box -------------------------------------------------------

void PlatformShowPointer(bool show) {
    pointerShown = show;
    if (videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}

void PlatformMessageBox(const char* text, const char* title) {
    if (!text) text = "";
    if (!title) title = "";
    if (SDL_ShowSimpleMessageBox(0, title, text, nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", title, text);
        std::fflush(stderr);
        SDL_ClearError();
    }
}

// ---- gamma ramp --------------------------------------------------------------------

bool PlatformGetGammaRamp(uint16_t ramp[PLATFORM_GAMMA_RAMP_SIZE]) {
    if (!ramp || !videoUp || !windows[0]) return false;
    return SDL_GetWindowGammaRamp(windows[0]->sdl, ramp, ramp + 256, ramp + 512) == 0;
}

bool PlatformSetGammaRamp(const uint16_t ramp[PLATFORM_GAMMA_RAMP_SIZE]) {
    if (!ramp || !videoUp || !windows[0]) return false;
    bool ok = SDL_SetWindowGammaRamp(windows[0]->sdl, ramp, ramp + 256, ramp + 512) == 0;
    if (!ok) SDL_ClearError();
    return ok;
}

// ---- clocks ------------------------------------------------------------------------

static double clockStep;     // seconds per read of the virtual clock; 0: the real clock
static double virtualClock;  // seconds of the virtual clock

static double StepVirtualClock() {
    virtualClock += clockStep;
    return virtualClock;
}

bool PlatformCounterFrequency(uint64_t* ticksPerSecond) {
    uint64_t f = SDL_GetPerformanceFrequency();
    if (ticksPerSecond) *ticksPerSecond = f;
    return f != 0;
}

uint64_t PlatformCounter() {
    if (clockStep > 0) return (uint64_t)(StepVirtualClock() * (double)SDL_GetPerformanceFrequency());
    return SDL_GetPerformanceCounter();
}

uint32_t PlatformMilliseconds() {
    if (clockStep > 0) return (uint32_t)(uint64_t)(StepVirtualClock() * 1000.0);
    return (uint32_t)SDL_GetTicks64();
}

void PlatformSetClockStepForTests(double secondsPerRead) {
    clockStep = secondsPerRead > 0 ? secondsPerRead : 0;
    virtualClock = 0;
}
