// Turn.h -- the turn and animation state advanced once per frame, and its globals.
#pragma once

// View and launch-spin state; set by the frame updates and the input handler, kept across games.
extern float count;        // table view angle, radians; starts at -pi/2
extern float matrixCount;  // progress of a launch's table spin, 0 to 2 pi
extern bool matrixMode;    // the spin is running
extern bool matrixDone;    // the spin of the current launch has run
extern float nextRot;      // rotation of the preview balls
extern float ballSize;     // radius of the arriving balls while they grow
extern float z0;           // bounce height when the move was ordered
extern float v0[3];        // unit horizontal direction of the current launch
extern float shift;        // how far the moving ball is past its field's centre
extern float cat, qat;     // GL_LIGHT1 attenuation while a launched ball lands
extern bool rrr;           // true: move mode; false: the next ball clicked is aimed
extern bool quitGame;      // the running fade-out ends the program

// False exactly while (row, col) holds a ball that is still arriving.
bool NotCreatingOn(int row, int col);
