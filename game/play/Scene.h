// Scene.h -- the frame function: one fixed order of drawing and game updates, then the overlay.
#pragma once

// One frame: draws the scene and advances the game by one step. In selection mode
// (t.selectMode) it draws named objects for picking and skips the overlay.
void RenderScene();

// Whether a frame of the program has drawn the scene yet: the first frames under the fade-in's
// opaque square are the black clear, and the first that draws it is the first with content.
bool SceneDrawn();

// The flat layer of a frame over the scene: texts, counters, buttons, the pointer in full
// screen, the first start's hint, the game-over banner, the fade square, which it also advances
// in the fade states, and the high-score table or the help page while it is shown.
void DrawOverlay();
