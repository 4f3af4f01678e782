// OverlayLayer.h -- the flat layer of a frame over the scene, drawn as it is given: the words,
// the counters, the buttons, the pointer in full screen, and the fade square.
#pragma once

// "SCORE" and the points, "INCOMING", the launch button with "LAUNCH" and the launches left, the
// logo, the hover label (ppString), the buttons with the sound's and the music's switches as
// given, and the pointer in full screen. Starts the overlay: call it first.
void DrawOverlayTexts(int points, int launches, bool soundOn, bool musicOn);

// The black fade square sbMaster at its alpha: darkening what lies under it while the screen
// fades in, covering it while it fades out.
void DrawFadeSquare(bool fadingIn);

// The pointer in full screen once more, over a page laid over the overlay (the high-score table,
// the help page), whose panel would hide it.
void DrawPointerOnTop();

// Ends the overlay: the blend the scene's next frame starts from.
void EndOverlay();
