// SceneInit.h -- scene and resource set-up, run once between opening the window and the main loop.
#pragma once

struct PlatformWindow;

// Prepares sound, timers, music, the GL context, textures, the first game and the overlay
// for the game window.
void Init(PlatformWindow* window);
