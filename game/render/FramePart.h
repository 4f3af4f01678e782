// FramePart.h -- how much of a frame is drawn and presented. On a software renderer that can
// present a rectangle of its back buffer and keep the rest, a frame in which nothing moves but
// the preview balls (and a blinking button) draws and presents only the rectangle they cover:
// everything else in the back buffer is already the picture of that frame. Any other frame is
// drawn whole.
#pragma once

// The next frame is drawn whole: something came in that may change any part of the picture (a
// message, a size), or the once-a-second check asks for it.
void DrawNextFrameWhole();
// Before a frame's drawing, with whether the game is at rest (nothing of it moves but the
// preview balls and a blinking button). true when only the rectangle of what moves is drawn: the
// scissor is set to it.
bool BeginFrame(bool atRest);
// The box from (x0, y0, z0) to (x1, y1, z1) at the current matrices changes from frame to frame
// while the game is at rest (a preview ball, a blinking button): it belongs to the rectangle a
// part frame draws.
void NoteMovingBox(float x0, float y0, float z0, float x1, float y1, float z1);
// In a frame drawn in part: the box from (x0, y0, z0) to (x1, y1, z1) at the current matrices
// lies wholly outside the rectangle drawn, so that drawing it would send the renderer work for no
// pixel. false in a frame drawn whole.
bool OutsideThePart(float x0, float y0, float z0, float x1, float y1, float z1);
// After the drawing, with whether the game is at rest now: presents the frame (its part, or the
// whole) and takes note of what the back buffer holds.
void PresentFrame(bool atRest);

// Frames drawn and presented in part since the start, for the tests and the benchmarks.
extern long long framesDrawnInPart;
// Test and benchmark seam, never used by the game: false draws every frame whole.
extern bool framePartsAllowed;
