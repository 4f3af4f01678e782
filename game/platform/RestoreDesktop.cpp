// RestoreDesktop.cpp -- the restorer program, desktoprestore: puts the display mode and the gamma
// ramps back from the state file ("desktop.qm") that a game left in the working directory when
// it died without restoring them, and removes the file. The game runs it when it crashes, the
// launcher after the game ended abnormally. Silent, with exit code 0, when there is nothing to do.
#include "platform/DesktopState.h"

#include <cstdio>

int main(int argc, char**)
{
    if (argc > 1) {
        std::fprintf(stderr, "usage: desktoprestore (in the game folder; it takes no options)\n");
        return 2;
    }
    switch (DesktopRecover(DESKTOP_STATE_FILE)) {
    case DESKTOP_NOTHING: return 0;
    case DESKTOP_RESTORED:
        std::fprintf(stderr, "desktoprestore: the display is back as it was before the game\n");
        return 0;
    case DESKTOP_STILL_RUNNING:
        std::fprintf(stderr, "desktoprestore: the game that changed the display still runs\n");
        return 1;
    case DESKTOP_BAD_FILE:
        std::fprintf(stderr, "desktoprestore: %s holds no display state\n", DESKTOP_STATE_FILE);
        return 1;
    case DESKTOP_NO_DISPLAY:
        std::fprintf(stderr, "desktoprestore: the display that %s belongs to cannot be reached\n", DESKTOP_STATE_FILE);
        return 1;
    }
    return 1;
}
