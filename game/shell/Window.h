// Window.h -- the game window in a window or full screen, its GL context with the first state
// and projection, and their release at the end.
#pragma once

#include "platform/Platform.h"

// Window styles of CreateMyWindow; 0 chooses by the full-screen flag.
enum : unsigned long {
    WINDOW_STYLE_POPUP = 1,   // undecorated, over the full-screen display mode
    WINDOW_STYLE_FRAMED = 2,  // caption, border and sizing frame; the player may resize and maximise it
};

// Opens the game window, client area width x height at the screen's top-left; null on failure.
PlatformWindow* CreateMyWindow(const char* title, int width, int height, unsigned long style, bool fullScreen,
                               PlatformInstance* instance);
// Asks for the full-screen display mode of gs, or for the desktop's own resolution. A mode the
// display refuses is reported, and the game then plays at the desktop's own resolution, which
// the settings file keeps from then on.
void ChangeToFullScreen();
// Checks the surface's pixel format (double-buffered RGBA, colour and depth bits of gs).
bool bSetupPixelFormat(PlatformWindow* dc);
// Makes the GL context of g_hWnd current, with texturing, depth test and the projection.
void InitializeOpenGL(int width, int height);
// Viewport and perspective projection for a client size (desktop pixels; the viewport covers
// the drawable's real pixels); a height of 0 counts as 1.
void SizeOpenGLScreen(int width, int height);
// Puts the display mode back and releases the context, the window and the window class.
void DeInit();
