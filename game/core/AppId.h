// AppId.h -- the application id: the name under which the desktop knows the game. It names the
// desktop entry, the AppStream file and the menu icon, and it is the window class (X11) and
// the app id (Wayland) of the game's and the setup dialog's windows, so that docks and task
// bars tie those windows to the menu entry. The install rules read it from here.
#pragma once

#define QUILL_APPLICATION_ID "io.github.quillmoor.Quillmoor"
