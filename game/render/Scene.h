// Scene.h -- the frame function and the per-frame view state it computes.
#pragma once

extern float tableRotationMatrix[16];         // this frame's turn of the table about its centre
extern float inverseTableRotationMatrix[16];  // its inverse: brings lights into table space
extern float eyePoint[3];                     // this frame's eye point E, table coordinates

// One frame: draws the scene and advances the game by one step. In selection mode
// (t.selectMode) it draws named objects for picking and skips the overlay.
void RenderScene();

// The flat layer of a frame over the scene: texts, counters, buttons, the pointer in full
// screen and the fade square, which it also advances in the fade states.
void DrawOverlay();
