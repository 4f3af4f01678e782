// WinProc.h -- the game window's message handler: all of the game's input.
#pragma once
#include <cstdint>

struct PlatformWindow;

// Handles one message; returns 0 for the messages it handles, the default handling's
// result for the others. Never draws, except the picking pass a click needs.
long WinProc(PlatformWindow* window, unsigned message, uintptr_t wParam, intptr_t lParam);
