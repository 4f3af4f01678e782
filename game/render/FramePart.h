// FramePart.h -- how much of a frame is drawn and presented. On a software renderer that can
// present a rectangle of its back buffer and keep the rest, a frame in which nothing moves but
// the preview balls (and a blinking button) draws and presents only the rectangle they cover:
// everything else in the back buffer is already the picture of that frame. Any other frame is
// drawn whole. At rest the preview's picture repeats with its turn (kRestTurns steps of its
// rocking), so a part frame whose picture was drawn before in the same rest is shown from the
// pixels kept then, by the window system alone, where it can take them (PlatformCanPutRect).
#pragma once

// The steps of the preview's turn at rest: its pictures in one rest are at most this many.
constexpr int kRestTurns = 48;

// The next frame is drawn whole: something came in that may change any part of the picture (a
// message, a size). The rest's kept pictures are forgotten.
void DrawNextFrameWhole();
// The same for a check made though nothing came in (once a second, to mend what a part frame
// may have missed outside the window system's notice): the rest's kept pictures stay good.
void DrawNextFrameWholeAsCheck();
// Before a frame's drawing, with whether the game is at rest (nothing of it moves but the
// preview balls and a blinking button). true when only the rectangle of what moves is drawn: the
// scissor is set to it.
bool BeginFrame(bool atRest);
// The box from (x0, y0, z0) to (x1, y1, z1) at the current matrices changes from frame to frame
// while the game is at rest (a preview ball, a blinking button): it belongs to the rectangle a
// part frame draws. `byTurn`: its picture follows the preview's turn (a preview ball), so
// that the frame's picture may be kept; a box that moves otherwise (a blinking button) keeps
// the frames of this rest from being kept or shown from pictures.
void NoteMovingBox(float x0, float y0, float z0, float x1, float y1, float z1, bool byTurn);
// In a frame drawn in part: the box from (x0, y0, z0) to (x1, y1, z1) at the current matrices
// lies wholly outside the rectangle drawn, so that drawing it would send the renderer work for no
// pixel. false in a frame drawn whole.
bool OutsideThePart(float x0, float y0, float z0, float x1, float y1, float z1);
// In a frame drawn in part, before its drawing, with the preview's turn at rest (0 to
// kRestTurns - 1; -1 for a frame whose picture is of no turn, as one swung by a late frame's
// time step): true when the frame was shown from the picture kept for that turn, and is done
// (nothing is to be drawn or presented). false: the frame is drawn, and its picture kept for
// the turn if the frame shows the rest from start to end.
bool ShowKeptPicture(int turn);
// After the drawing, with whether the game is at rest now: presents the frame (its part, or the
// whole) and takes note of what the back buffer holds.
void PresentFrame(bool atRest);

// Frames drawn and presented in part since the start, for the tests and the benchmarks.
extern long long framesDrawnInPart;
// Of those, frames shown from a kept picture.
extern long long framesShownKept;
// Test and benchmark seam, never used by the game: false draws every frame whole.
extern bool framePartsAllowed;
// The same: false draws every part frame, showing none from kept pictures.
extern bool keptPicturesAllowed;
