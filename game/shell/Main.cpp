// Main.cpp -- the program's entry: reads "video.qm", opens the window, sets up the scene and
// runs the main loop, whose quit code is the exit code. The game reads no command line.
#include "core/Globals.h"
#include "core/Language.h"
#include "platform/Platform.h"
#include "play/Scene.h"
#include "shell/Init.h"
#include "shell/MainLoop.h"
#include "shell/Settings.h"
#include "shell/Window.h"

#include <cstdio>

// The program: reads "video.qm", opens the window, runs Init and MainLoop; the exit code.
static int RunGame(PlatformInstance* instance)
{
    if (!LoadDisplaySettings(DISPLAY_SETTINGS_FILE, &gs)) {
        PlatformMessageBox(_("Please select display mode using 'Video setup'"), _("Error"));
        return 1;
    }
    // Below this the table, the buttons and the text no longer fit: no window is opened.
    if (!DisplaySizeUsable(gs)) {
        PlatformMessageBox(_(DISPLAY_TOO_SMALL_TEXT), _("Error"));
        return 1;
    }
    // Without a window system there is nothing to show the game on: said at once, on one line,
    // before anything starts (the video subsystem comes up here, the rest after).
    PlatformDisplayMode shown;
    if (!PlatformDisplayNamed() || !PlatformGetCurrentDisplayMode(&shown)) {
        SayLine("Quillmoor", "%s", _(PLATFORM_NO_DISPLAY_TEXT));
        return 1;
    }

    g_bFullScreen = gs.fullScreen != 0;
    // The sound, the music and the pictures get ready while the window and its context are made.
    StartAheadOfTheWindow();
    PlatformWindow* window = CreateMyWindow("Quillmoor", gs.width, gs.height, 0, g_bFullScreen, instance);
    if (!window) {
        if (DesktopFullScreen(gs))
            SayLine("Quillmoor", "%s", _("cannot open a window over the desktop"));
        else
            // TRANSLATORS: the width and the height of the window in pixels.
            SayLine("Quillmoor", _("cannot open a %d x %d window"), gs.width, gs.height);
        DeInit();
        return 1;
    }
    Init(window);
    // The first frames come before the set-up's last part, which only later frames need: the
    // black clear under the fade-in's opaque square and the first that draws the scene, with the
    // renderer's first compiling, whose picture is the first with content.
    int exitCode = 0;
    while (!SceneDrawn())
        if (MainLoopPass(&exitCode)) return exitCode;
    FinishStartUp();
    return MainLoop();
}

// The program, and on every way out of it the start-up's threads waited for.
static int WinMain(PlatformInstance* instance)
{
    const int exitCode = RunGame(instance);
    EndStartUp();
    return exitCode;
}

int main()
{
    // The player's language first: every text after this is in it.
    SetUpLanguage();
    // Whatever ends the game gives the desktop back, and a game that died without doing so
    // (killed outright) is put right before this one changes anything.
    PlatformCatchSignals();
    PlatformRecoverDesktop();
    return WinMain(PlatformCurrentInstance());
}
