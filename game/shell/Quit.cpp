// Quit.cpp -- the quit message that ends the main loop.
#include "shell/Quit.h"

#include "platform/Platform.h"

void PostQuit(int code)
{
    PlatformPostQuit(code);
}
