// Quit.h -- ending the game: the quit message carries the exit code to the main loop.
#pragma once

void PostQuit(int code);
