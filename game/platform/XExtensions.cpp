// XExtensions.cpp -- X extensions that the server lacks are no error of the game's: SDL asks for
// RANDR (which a bare virtual server may not have) and copes without it, but Xext's default
// handler would print about it on standard error. Xext's own handler setting keeps it quiet.
#include "platform/PlatformState.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xext.h>

static int IgnoreMissingExtension(Display*, const char*, const char*) { return 0; }

void QuietXExtensions() { XSetExtensionErrorHandler(IgnoreMissingExtension); }
