// Init.h -- everything the game needs before its first frame.
#pragma once

struct PlatformWindow;

// Sound, frame timer, music, the GL context, textures, camera, light, the first game, the
// ball's display list and the screen bitmaps, in that order. Failures that make the game
// unusable show a box and post the quit message; the rest of the set-up still runs.
void Init(PlatformWindow* window);

// Steps of the set-up that the drawing tests share with the game (a context must be current):
void SetUpCamera();            // gameStartMatrix: the camera at the view angle `count`
void SetUpLightAndMaterial();  // light 0, lighting, colour material, the specular material
void PlaceScreenBitmaps();     // the overlay's squares, laid out on g_rRect
// The overlay's squares moved by the same rule to the present g_rRect, each keeping its look
// (texture, colour, alpha, blink); a new window size calls it.
void PlaceScreenBitmapsAgain();
