// Scene.h -- the frame function and the per-frame view state it computes.
#pragma once

extern float tableRotationMatrix[16];         // this frame's turn of the table about its centre
extern float inverseTableRotationMatrix[16];  // its inverse: brings lights into table space
extern float eyePoint[3];                     // this frame's eye point E, table coordinates

// One frame: draws the scene and advances the game by one step. In selection mode
// (t.selectMode) it draws named objects for picking and skips the overlay.
void RenderScene();

// Left edge of the score's digits, so that their right edge stays at 0.995 of the width.
int ScoreTextX(int clientWidth, int size, int digits);
