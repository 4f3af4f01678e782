// Window.cpp -- the game window in a window or full screen, the GL context with its first
// state and projection, and their release.
#include "shell/Window.h"
#include "core/Text.h"

#include "core/Files.h"
#include "core/Globals.h"
#include "render/View.h"
#include "shell/Settings.h"

#include <GL/gl.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

static const char kClassName[] = "Quillmoor";

PlatformWindow* CreateMyWindow(const char* title, int width, int height, unsigned long style, bool fullScreen,
                               PlatformInstance* instance)
{
    // A missing icon file leaves the window without one.
    PlatformRegisterClass(instance, kClassName, kGameIconFile);
    if (fullScreen && style == 0) {
        style = WINDOW_STYLE_POPUP;
        ChangeToFullScreen();
        PlatformShowPointer(false);  // also when the switch failed
        // Over the desktop's own mode the window takes the display's size, whatever it is given.
        PlatformDisplayMode shown = {640, 480, 32, 0};
        if (DesktopFullScreen(gs)) {
            PlatformGetCurrentDisplayMode(&shown);
            width = shown.width;
            height = shown.height;
        }
    } else if (style == 0) {
        style = WINDOW_STYLE_FRAMED;
    }
    g_hInstance = instance;

    // The pixel format belongs to the window's surface from its creation on (an X visual, an
    // EGL config), so it is asked for here and checked by bSetupPixelFormat.
    int depthBits = gs.colorBits == 16 ? 16 : 24;
    PlatformWindow* window =
        PlatformCreateWindow(kClassName, title, width, height, style == WINDOW_STYLE_POPUP, gs.colorBits, depthBits);
    if (!window) return nullptr;
    PlatformFocusWindow(window);
    return window;
}

void ChangeToFullScreen()
{
    // The desktop's own resolution changes nothing of the display.
    if (DesktopFullScreen(gs)) {
        PlatformUseDesktopMode();
        return;
    }
    PlatformDisplayMode current;
    if (!PlatformGetCurrentDisplayMode(&current)) {
        PlatformMessageBox(_("Could Not Enum Display Settings"), _("Error"));
        return;
    }
    if (!PlatformChangeDisplayMode(gs.width, gs.height, gs.colorBits)) {
        PlatformMessageBox(_("Display Mode Not Compatible"), _("Error"));
        // No dead end: the game plays full screen at the desktop's own resolution, and the
        // settings say so from now on, so that the next start does not ask again for the mode
        // this display refuses (the setup dialog then offers the desktop's entry first).
        gs = DesktopSettingsFor(gs);
        if (!SaveDisplaySettings(DISPLAY_SETTINGS_FILE, gs))
            SayLine("Quillmoor", _("cannot keep the desktop's resolution in \"%s\": %s"), DISPLAY_SETTINGS_FILE,
                    std::strerror(errno));
        PlatformUseDesktopMode();
    }
}

bool bSetupPixelFormat(PlatformWindow* dc)
{
    if (!PlatformChoosePixelFormat(dc)) {
        PlatformMessageBox(_("ChoosePixelFormat failed"), _("Error"));
        return false;
    }
    if (!PlatformSetPixelFormat(dc)) {
        PlatformMessageBox(_("SetPixelFormat failed"), _("Error"));
        return false;
    }
    return true;
}

void InitializeOpenGL(int width, int height)
{
    g_hDC = g_hWnd;
    if (!bSetupPixelFormat(g_hDC)) PlatformPostQuit(0);
    g_hRC = PlatformCreateContext(g_hDC);
    if (!g_hRC) {
        // Without a context nothing can be drawn; end before the first frame.
        SayLine("Quillmoor", "%s", _("cannot create the OpenGL context"));
        PlatformPostQuit(0);
    }
    PlatformMakeCurrent(g_hDC, g_hRC);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    SizeOpenGLScreen(width, height);
}

void SizeOpenGLScreen(int width, int height)
{
    if (height == 0) height = 1;
    // Sizes come in the desktop's pixels; the frame fills the drawable at its real pixel size,
    // which a HiDPI desktop makes larger than the client area.
    int clientW = 0, clientH = 0, drawW = 0, drawH = 0;
    PlatformGetClientSize(g_hWnd, &clientW, &clientH);
    PlatformGetDrawableSize(g_hWnd, &drawW, &drawH);
    int viewW = width, viewH = height;
    if (clientW > 0 && clientH > 0 && drawW > 0 && drawH > 0 && (drawW != clientW || drawH != clientH)) {
        viewW = (int)((long long)width * drawW / clientW);
        viewH = (int)((long long)height * drawH / clientH);
    }
    glViewport(0, 0, viewW, viewH);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // The table's stage of the layout, whatever the window's shape (at 4:3: 45 degrees at its aspect).
    MultSceneProjection(width, height, 0.5, 150.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void DeInit()
{
    if (g_bFullScreen) PlatformRestoreDisplayMode();
    if (g_hRC) {
        PlatformMakeCurrent(nullptr, nullptr);
        PlatformDeleteContext(g_hRC);
        g_hRC = nullptr;
    }
    g_hDC = nullptr;
    PlatformUnregisterClass(g_hInstance, kClassName);
    // Closing the window system here, not only at process end, is what hands the display
    // back in its own mode on X.
    PlatformShutdown();
    g_hWnd = nullptr;
}
