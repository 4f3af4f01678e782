// MessageBox.cpp -- a modal box with one OK button, or a line on standard error without a display.
#include "platform/PlatformState.h"

#include <cstdio>

// ---- message box -------------------------------------------------------------------

void PlatformMessageBox(const char* text, const char* title)
{
    if (!text) text = "";
    if (!title) title = "";
    if (SDL_ShowSimpleMessageBox(0, title, text, nullptr) != 0) {
        std::fprintf(stderr, "%s: %s\n", title, text);
        std::fflush(stderr);
        SDL_ClearError();
    }
}
