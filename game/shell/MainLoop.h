// MainLoop.h -- the game's only loop and its frame clock.
#pragma once
#include <cstdint>

// Frame clock: set by the scene set-up (frequency, first reading) and by every frame.
extern uint64_t lpPerformanceCount0, lpPerformanceCount1, lpPerformanceFreq;
extern uint32_t oldTime, currentTime;  // millisecond clock, without a high-resolution counter
extern double frameTime;               // seconds the last frame took
extern double totalTime;               // seconds in the current one-second window
extern int currentFrameCount, oldFrameCount;

// Handles every pending message, then draws one frame, until the quit message; then shuts
// the game down and returns the quit message's code.
int MainLoop();

// The time step of the frame that took `seconds`: matrixDelta unscaled, delta slowed down
// while the table is turned by hand or spins for a launch.
void ComputeTimeStep(double seconds);
