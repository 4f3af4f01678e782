// Init.h -- the game program's entry, its display settings file, the window and the GL context.
#pragma once
#include <cstddef>
#include <cstdio>

#include "platform/Platform.h"
#include "shell/Globals.h"

// Handles of the running program. All are null until their step of start-up sets them and
// null again after DeInit.
extern PlatformInstance* g_hInstance;  // the program; stored by CreateMyWindow
extern PlatformWindow* g_hWnd;         // the game window; stored by Init before InitializeOpenGL
extern PlatformWindow* g_hDC;          // the window's drawing surface; set by InitializeOpenGL
extern PlatformGLContext* g_hRC;       // the GL context; set by InitializeOpenGL

// Window styles of CreateMyWindow; 0 chooses by the full-screen flag.
enum : unsigned long {
    WINDOW_STYLE_POPUP = 1,   // undecorated, over the full-screen display mode
    WINDOW_STYLE_FRAMED = 2,  // caption and border, no sizing frame or system buttons
};

// The settings file, opened by its bare name in the working directory.
#define DISPLAY_SETTINGS_FILE "video.qm"
// The window icon, in the game's folder; a missing file leaves the window without one.
#define GAME_ICON_FILE "quillmoor.png"

// Decodes the 16-byte little-endian record; bytes past size read as zero.
DisplaySettings DecodeDisplaySettings(const unsigned char* bytes, size_t size);
// Reads one record from an open file; a short file leaves the missing fields zero.
DisplaySettings ReadDisplaySettings(std::FILE* file);

// The program: reads "video.qm", opens the window, runs Init and MainLoop; the exit code.
int WinMain(PlatformInstance* instance);
// Opens the game window, client area width x height at the screen's top-left; null on failure.
PlatformWindow* CreateMyWindow(const char* title, int width, int height, unsigned long style,
                               bool fullScreen, PlatformInstance* instance);
// Asks for the full-screen display mode of gs; reports and posts quit 0 when refused.
void ChangeToFullScreen();
// Checks the surface's pixel format (double-buffered RGBA, colour and depth bits of gs).
bool bSetupPixelFormat(PlatformWindow* dc);
// Makes the GL context of g_hWnd current, with texturing, depth test and the projection.
void InitializeOpenGL(int width, int height);
// Viewport and perspective projection for a client size; a height of 0 counts as 1.
void SizeOpenGLScreen(int width, int height);
// Puts the display mode back and releases the context, the window and the window class.
void DeInit();
