// game_start.h -- the program's own start-up and end, for the tests and the benchmarks that
// drive the real game on real Mesa.
#pragma once

struct PlatformWindow;

// The program's own start-up for a test, in the game's folder with its generated data: the
// settings a "video.qm" of width x height would give (32-bit colour, in a window, bump mapping
// as asked), the sound, the music and the pictures begun as WinMain begins them, the window by
// CreateMyWindow on SDL's videoDriver, then Init and (unless finish is false: the state the
// game's first frame finds) FinishStartUp, with the sound on OpenAL's null device. The globals
// a run leaves behind (the view, an armed launch, a pending close, the sound and music switches)
// are put back to their start first. With present false, g_hDC is cleared afterwards, so that
// RenderScene draws into the back buffer and leaves it there to be read back instead of
// presenting it. The first start's hint is left out, unless startWithHelpHint asks for it (the
// start then shows it where the folder's options file says it was never shown). Null when no
// window could be opened.
PlatformWindow* StartGame(int width, int height, bool bump, const char* videoDriver = "offscreen", bool present = true,
                          bool finish = true);
extern bool startWithHelpHint;
// The same start-up in another folder that holds the game's data (its pictures, sounds and the
// player's options file).
PlatformWindow* StartGameIn(const char* folder, int width, int height, bool bump, const char* videoDriver,
                            bool present, bool finish);
// The program's own end: the quit message through the main loop's shutdown; its exit code.
int EndGame();
