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
// the game down and returns the quit message's code. While nobody can see the window it draws
// nothing and waits for messages, waking once a second for the music.
int MainLoop();

// One pass of the main loop: one message handled, or (the queue empty) one frame drawn, or a
// rest while the window cannot be seen. true when it was the quit message: the game is shut down
// and *exitCode holds its code.
bool MainLoopPass(int* exitCode);

// The time step of the frame that took `seconds`: matrixDelta unscaled, delta slowed down
// while the table is turned by hand or spins for a launch.
void ComputeTimeStep(double seconds);

// Gives the heap's free memory back to the system (the set-up's end calls it). Where that came
// before the first frame that draws the scene, the main loop calls it once more after that
// frame, for the memory of the renderer's compiling.
void TrimHeap();
