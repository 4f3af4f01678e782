// MainLoop.h -- the game's only loop: messages, frames, frame timing, shutdown.
#pragma once

// Runs until the quit message and returns its code, the program's exit code.
int MainLoop();
