// Window.cpp -- the platform's windows on SDL2: the window class and its icon, the video
// subsystem, windows with their GL surfaces and contexts, and the pointer.
#include "platform/PlatformState.h"

#include "core/AppId.h"
#include "core/ByteOrder.h"
#include "platform/DesktopState.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <unistd.h>
#include <vector>

// ---- program and window class ------------------------------------------------------

PlatformInstance theInstance;

PlatformInstance* PlatformCurrentInstance() { return &theInstance; }

// Whether a 24- or 32-bit BMP image's pixel rows, as its header gives them, lie inside the
// image: SDL makes the surface from the header before it reads a row, so a small file whose
// header claims a huge picture would otherwise cost that much memory.
static bool IconRowsInside(const std::vector<unsigned char>& image)
{
    if (image.size() < 54 || image[0] != 'B' || image[1] != 'M') return false;
    const uint64_t offset = ReadLE32(&image[10]);
    const int32_t width = (int32_t)ReadLE32(&image[18]), height = (int32_t)ReadLE32(&image[22]);
    const unsigned bits = ReadLE16(&image[28]);
    if ((bits != 24 && bits != 32) || width <= 0 || width > 65535 || height == 0 || height < -65535 || height > 65535)
        return false;
    const uint64_t rows = height < 0 ? uint64_t(-(int64_t)height) : uint64_t(height);
    const uint64_t line = (uint64_t(width) * (bits / 8) + 3) / 4 * 4;
    return offset + line * rows <= image.size();
}

// The class icon from a BMP file (32-bit with alpha, or 24-bit); null when it is missing,
// not a regular file, larger than PLATFORM_MAX_ICON_BYTES or unreadable.
static SDL_Surface* LoadIcon(const char* file)
{
    uint64_t size = 0;
    std::FILE* f = PlatformOpenRegularFile(file, PLATFORM_MAX_ICON_BYTES, &size);
    if (!f) return nullptr;
    std::vector<unsigned char> image((size_t)size);
    const bool read = size > 0 && std::fread(image.data(), 1, image.size(), f) == image.size();
    std::fclose(f);
    if (!read || !IconRowsInside(image)) return nullptr;
    return SDL_LoadBMP_RW(SDL_RWFromConstMem(image.data(), int(image.size())), 1);
}

bool PlatformClassIcon(PlatformInstance* instance, int* width, int* height)
{
    if (!instance || !instance->icon) return false;
    if (width) *width = instance->icon->w;
    if (height) *height = instance->icon->h;
    return true;
}

void PlatformRegisterClass(PlatformInstance* instance, const char* className, const char* iconFile)
{
    if (!instance) return;
    PlatformUnregisterClass(instance, instance->className);
    std::snprintf(instance->className, sizeof instance->className, "%s", className ? className : "");
    instance->icon = iconFile ? LoadIcon(iconFile) : nullptr;
    if (!instance->icon) SDL_ClearError();
}

void PlatformUnregisterClass(PlatformInstance* instance, const char* className)
{
    if (!instance || !className || std::strcmp(instance->className, className) != 0) return;
    if (instance->icon) SDL_FreeSurface(instance->icon);
    instance->icon = nullptr;
    instance->className[0] = 0;
}

// ---- the window system -------------------------------------------------------------

PlatformWindow* windows[MAX_WINDOWS];
bool videoUp;
static bool pointerShown = true;  // wanted pointer visibility, kept across restarts

void PlatformPrepareEnvironment()
{
    // Every window carries the application id as its class (X11) and app id (Wayland), which
    // ties it to the desktop entry. SDL 2 reads these from the environment, not from hints,
    // when its video subsystem starts. Set once: a second setenv could move the environment
    // under a thread that reads it.
    static bool prepared = false;
    if (prepared) return;
    prepared = true;
    setenv("SDL_VIDEO_X11_WMCLASS", QUILL_APPLICATION_ID, 1);
    setenv("SDL_VIDEO_WAYLAND_WMCLASS", QUILL_APPLICATION_ID, 1);
    // OpenAL Soft's log level, read when the sound starts on its thread: quiet unless the
    // player chose one. Set here with the rest, so that nothing changes the environment later.
    setenv("ALSOFT_LOGLEVEL", "0", 0);
    // SDL's events load D-Bus, which without a session bus forks its launcher: before any
    // thread of the program's (the sound's, the pictures', the GL driver's warm-up) runs. Kept
    // up to the process's end; the video subsystem starts and ends its own hold on them.
    if (SDL_InitSubSystem(SDL_INIT_EVENTS) != 0) SDL_ClearError();
}

// Whether the environment names a driver for SDL: then SDL tries that one (or those) alone.
static bool DriverNamed()
{
    const char* named = std::getenv("SDL_VIDEODRIVER");
    return named && *named;
}

// Whether a Wayland compositor could answer: where libwayland looks for one.
static bool WaylandNamed()
{
    const char* socket = std::getenv("WAYLAND_SOCKET");
    if (socket && *socket) return true;
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (name && *name == '/') return access(name, F_OK) == 0;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime || !*runtime) return name && *name;
    const std::string path = std::string(runtime) + "/" + (name && *name ? name : "wayland-0");
    return access(path.c_str(), F_OK) == 0;
}

bool PlatformDisplayNamed()
{
    const char* x = std::getenv("DISPLAY");
    return DriverNamed() || WaylandNamed() || (x && *x);
}

bool SdlVideoWillBeX11()
{
    if (DriverNamed()) {
        const char* named = std::getenv("SDL_VIDEODRIVER");
        return std::strncmp(named, "x11", 3) == 0;
    }
    const char* x = std::getenv("DISPLAY");
    return !WaylandNamed() && x && *x;
}

bool EnsureVideo()
{
    if (videoUp) return true;
    PlatformPrepareEnvironment();
    QuietXExtensions();
    CatchGoneWindowErrors();
    // A Wayland desktop is served natively, X11 where no compositor answers; nothing else
    // unless the player names it (SDL would otherwise fall back to its offscreen driver and run
    // a game nobody can see). Wayland is not even tried where nothing names a compositor:
    // libwayland would complain on standard error about the missing runtime folder.
    if (!DriverNamed()) SDL_SetHint(SDL_HINT_VIDEODRIVER, WaylandNamed() ? "wayland,x11" : "x11");
    // The window procedure sees the close request itself; SDL must not turn it into a quit.
    SDL_SetHint(SDL_HINT_QUIT_ON_LAST_WINDOW_CLOSE, "0");
    // The mouse is captured while a button is held, so a button released outside the
    // window still arrives (a right-button turn of the table must not stay on). Positions
    // stay relative to the client area and may then lie outside it.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "1");
    // A full-screen game stays in its mode when another window takes the focus.
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    // The events are up (PlatformPrepareEnvironment): D-Bus, which they load, does not wait for
    // the GL driver's loading on the warm-up's thread, and the video subsystem loads no library
    // until the window's GL. The GL driver loads meanwhile, for the first window's context.
    StartDriverWarmUp();
    if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return false;
    videoUp = true;
    SDL_ShowCursor(pointerShown ? SDL_ENABLE : SDL_DISABLE);
    return true;
}

PlatformWindow* WindowFromId(Uint32 id)
{
    for (PlatformWindow* w : windows)
        if (w && SDL_GetWindowID(w->sdl) == id) return w;
    return windows[0];
}

// ---- window and GL context ---------------------------------------------------------

// The smallest client size a framed window can be given by the player.
static const int kMinWidth = 640, kMinHeight = 480;

static void SetPixelFormatAttributes(int colorBits, int depthBits)
{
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

PlatformWindow* PlatformCreateWindow(const char* className, const char* title, int width, int height, bool popup,
                                     int colorBits, int depthBits)
{
    // No window system takes a window without pixels.
    if (width <= 0 || height <= 0) return nullptr;
    if (!EnsureVideo()) return nullptr;
    int slot = 0;
    while (slot < MAX_WINDOWS && windows[slot]) slot++;
    if (slot == MAX_WINDOWS) return nullptr;

    bool fullScreen = popup && modePending && !fullWindow;
    const bool overDesktop = popup && !fullScreen && desktopPending && !desktopWindow;
    // A decorated window is as large on a HiDPI X desktop as on another: its size is in the
    // desktop's units (Wayland's compositor scales by itself).
    const int scale = popup ? 1 : PlatformDesktopScale();
    const int kBeyondAnyDisplay = 1 << 20;  // cut below in any case; no overflow when scaled
    width = (width > kBeyondAnyDisplay ? kBeyondAnyDisplay : width) * scale;
    height = (height > kBeyondAnyDisplay ? kBeyondAnyDisplay : height) * scale;
    // A window larger than the display is cut to the display's size, as desktops do. One over
    // the desktop's own mode has the display's size.
    SDL_DisplayMode desk;
    if (!fullScreen && SDL_GetDesktopDisplayMode(0, &desk) == 0 && desk.w > 0 && desk.h > 0) {
        if (width > desk.w || overDesktop) width = desk.w;
        if (height > desk.h || overDesktop) height = desk.h;
    }

    // The surface has the drawable's real pixels on a HiDPI desktop; sizes stay in the
    // desktop's pixels. A framed window can be resized and maximised.
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN | SDL_WINDOW_ALLOW_HIGHDPI;
    if (popup)
        flags |= SDL_WINDOW_BORDERLESS;
    else
        flags |= SDL_WINDOW_RESIZABLE;
    if (overDesktop) flags |= SDL_WINDOW_FULLSCREEN_DESKTOP;
    if (width > 16384 || height > 16384) return nullptr;  // beyond any GL surface
    SetPixelFormatAttributes(colorBits, depthBits);
    bool matched = true;
    SDL_Window* sdl = SDL_CreateWindow(title ? title : "", 0, 0, width, height, flags);
    if (!sdl) {
        // No visual with that format: fall back to the display's default GL format.
        SDL_GL_ResetAttributes();
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        matched = false;
        sdl = SDL_CreateWindow(title ? title : "", 0, 0, width, height, flags);
    }
    if (!sdl) return nullptr;

    PlatformWindow* w = new PlatformWindow{sdl, matched, false, 0, false};
    windows[slot] = w;
    WatchVisibility(w);
    if (theInstance.icon && className && std::strcmp(className, theInstance.className) == 0)
        SDL_SetWindowIcon(sdl, theInstance.icon);

    if (fullScreen) SDL_SetWindowDisplayMode(sdl, &wantedMode);
    // A framed window shrinks no further than the game stays playable: 640 x 480, or the size
    // it was opened at when that is smaller.
    if (!popup)
        SDL_SetWindowMinimumSize(sdl, width < kMinWidth * scale ? width : kMinWidth * scale,
                                 height < kMinHeight * scale ? height : kMinHeight * scale);
    SDL_ShowWindow(sdl);
    if (overDesktop) {
        desktopWindow = w;
        // Another program's mode change is followed here too: the window covers the display.
        WatchDisplayMode(w);
    }
    if (fullScreen) {
        // What the display shows is written down before it changes.
        KeepDesktop(sdl, DESKTOP_MODE);
        if (SDL_SetWindowFullscreen(sdl, SDL_WINDOW_FULLSCREEN) == 0) {
            fullWindow = w;
            WatchDisplayMode(w);
        }
    }
    if (!fullScreen && !overDesktop) {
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

void PlatformDestroyWindow(PlatformWindow* window)
{
    if (!window) return;
    if (window == fullWindow) PlatformRestoreDisplayMode();
    if (window == desktopWindow) desktopWindow = nullptr;
    for (PlatformWindow*& w : windows)
        if (w == window) w = nullptr;
    // The game window, when it goes, hands its place to the next.
    if (!windows[0])
        for (PlatformWindow*& w : windows)
            if (w) {
                windows[0] = w;
                w = nullptr;
                break;
            }
    ForgetSwapRect(window);
    SDL_DestroyWindow(window->sdl);
    delete window;
}

void PlatformShutdown()
{
    PlatformRestoreDisplayMode();
    desktopPending = false;
    // Exactly what the display showed before the game changed it, and the state file goes.
    ReleaseDesktop();
    for (PlatformWindow* w : windows)
        if (w) PlatformDestroyWindow(w);
    for (PlatformWindow*& w : windows) w = nullptr;
    PlatformFlushMessages();
    // The warm-up's display ends while SDL's still holds the driver.
    EndDriverWarmUp();
    if (videoUp) SDL_QuitSubSystem(SDL_INIT_VIDEO);
    videoUp = false;
}

void PlatformGetClientSize(PlatformWindow* window, int* width, int* height)
{
    int w = 0, h = 0;
    if (window) SDL_GetWindowSize(window->sdl, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void PlatformGetDrawableSize(PlatformWindow* window, int* width, int* height)
{
    int w = 0, h = 0;
    if (window) SDL_GL_GetDrawableSize(window->sdl, &w, &h);
    if (width) *width = w;
    if (height) *height = h;
}

void PlatformGetWindowOrigin(PlatformWindow* window, int* x, int* y)
{
    int cx = 0, cy = 0, top = 0, left = 0, bottom = 0, right = 0;
    if (window) {
        SDL_GetWindowPosition(window->sdl, &cx, &cy);
        if (SDL_GetWindowBordersSize(window->sdl, &top, &left, &bottom, &right) != 0) top = left = 0;
    }
    if (x) *x = cx - left;
    if (y) *y = cy - top;
}

void PlatformFocusWindow(PlatformWindow* window)
{
    if (window) SDL_RaiseWindow(window->sdl);
}

bool PlatformChoosePixelFormat(PlatformWindow* window) { return window && window->formatMatched; }

bool PlatformSetPixelFormat(PlatformWindow* window)
{
    return window && (SDL_GetWindowFlags(window->sdl) & SDL_WINDOW_OPENGL);
}

PlatformGLContext* PlatformCreateContext(PlatformWindow* window)
{
    if (!window) return nullptr;
    SDL_GLContext gl = SDL_GL_CreateContext(window->sdl);
    if (!gl) return nullptr;
    ReleaseDriverWarmUp();
    // Vertical sync where the display offers it; a refusal is fine.
    if (SDL_GL_SetSwapInterval(1) != 0) SDL_ClearError();
    return new PlatformGLContext{gl};
}

bool PlatformMakeCurrent(PlatformWindow* window, PlatformGLContext* context)
{
    if (!videoUp) return !window && !context;
    return SDL_GL_MakeCurrent(window ? window->sdl : nullptr, context ? context->gl : nullptr) == 0;
}

void PlatformDeleteContext(PlatformGLContext* context)
{
    if (!context) return;
    if (SDL_GL_GetCurrentContext() == context->gl) SDL_GL_MakeCurrent(nullptr, nullptr);
    SDL_GL_DeleteContext(context->gl);
    delete context;
}

void* PlatformGetProcAddress(const char* name)
{
    if (!videoUp || !name) return nullptr;
    return SDL_GL_GetProcAddress(name);
}

int PlatformGetDepthBits()
{
    if (!videoUp || !SDL_GL_GetCurrentContext()) return 0;
    int bits = 0;
    if (SDL_GL_GetAttribute(SDL_GL_DEPTH_SIZE, &bits) != 0) return 0;
    return bits;
}

// ---- pointer -------------------------------------------------------

void PlatformShowPointer(bool show)
{
    pointerShown = show;
    if (videoUp) SDL_ShowCursor(show ? SDL_ENABLE : SDL_DISABLE);
}
