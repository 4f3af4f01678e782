// Main.cpp -- the program's entry: reads "video.qm", opens the window, sets up the scene and
// runs the main loop, whose quit code is the exit code. The game reads no command line.
#include "core/Globals.h"
#include "platform/Platform.h"
#include "shell/Init.h"
#include "shell/MainLoop.h"
#include "shell/Settings.h"
#include "shell/Window.h"

#include <cstdio>

// The program: reads "video.qm", opens the window, runs Init and MainLoop; the exit code.
static int WinMain(PlatformInstance* instance)
{
    std::FILE* f = std::fopen(DISPLAY_SETTINGS_FILE, "rb");
    if (!f) {
        PlatformMessageBox("Please select display mode using 'Video setup'", "Error");
        return 1;
    }
    gs = ReadDisplaySettings(f);
    std::fclose(f);

    g_bFullScreen = gs.fullScreen != 0;
    PlatformWindow* window = CreateMyWindow("Quillmoor", gs.width, gs.height, 0, g_bFullScreen, instance);
    if (!window) {
        std::fprintf(stderr, "Quillmoor: cannot open a %d x %d window\n", gs.width, gs.height);
        DeInit();
        return 1;
    }
    Init(window);
    return MainLoop();
}

int main() { return WinMain(PlatformCurrentInstance()); }
