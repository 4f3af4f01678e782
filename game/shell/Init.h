// Init.h -- everything the game needs before its first frame.
#pragma once

struct PlatformWindow;

// Sound, frame timer, music, the GL context, the textures the first frame draws, camera,
// light, the first game, the ball's display list and the screen bitmaps, in that order.
// Failures that make the game unusable show a box and post the quit message; the rest of the
// set-up still runs.
void Init(PlatformWindow* window);
// The rest of the set-up, after the first frame: the textures of the pictures that frame does
// not draw. Every frame after it may draw anything. A second call does nothing.
void FinishStartUp();
// What needs no window, begun on threads of their own while the window and its context are
// made (the platform's environment made ready first): the sound and the music (their devices,
// the effects' buffers and the tune) and the pictures of the coming set-up, with the display
// settings in `gs` and g_bFullScreen. Init waits for both. Without it Init starts the sound and
// the music itself and reads each picture itself.
void StartAheadOfTheWindow();
// Waits for what StartAheadOfTheWindow and Init began on threads of their own and lets go of what
// they made and nobody took (the pictures, and the sound of a start that never reached the main
// loop). Every way out of the program passes here, so that no such thread outlives the program's
// own objects. A second call does nothing.
void EndStartUp();

// Steps of the set-up that the drawing tests share with the game (a context must be current):
void SetUpCamera();            // gameStartMatrix: the camera at the view angle `count`
void SetUpLightAndMaterial();  // light 0, lighting, colour material, the specular material
void PlaceScreenBitmaps();     // the overlay's squares, laid out on g_rRect
// The overlay's squares moved by the same rule to the present g_rRect, each keeping its look
// (texture, colour, alpha, blink); a new window size calls it.
void PlaceScreenBitmapsAgain();
