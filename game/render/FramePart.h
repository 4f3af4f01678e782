// FramePart.h -- how much of a frame is drawn and presented. On a software renderer that can
// present a rectangle of its back buffer and keep the rest, a frame in which nothing moves but
// the preview balls draws and presents only the rectangle they cover: everything else in the back
// buffer is already the picture of that frame. Any other frame is drawn whole.
#pragma once

// The next frame is drawn whole: something came in that may change any part of the picture (a
// message, a size), or the once-a-second check asks for it.
void DrawNextFrameWhole();
// Before a frame's drawing, with whether the game is at rest (nothing of it moves but the
// preview). true when only the preview's rectangle is drawn: the scissor is set to it.
bool BeginFrame(bool atRest);
// In DrawNext, with a preview ball's centre at the current origin: the ball of that radius
// belongs to the preview's rectangle.
void NotePreviewBall(float radius);
// After the drawing, with whether the game is at rest now: presents the frame (its part, or the
// whole) and takes note of what the back buffer holds.
void PresentFrame(bool atRest);

// Frames drawn and presented in part since the start, for the tests and the benchmarks.
extern long long framesDrawnInPart;
// Test and benchmark seam, never used by the game: false draws every frame whole.
extern bool framePartsAllowed;
