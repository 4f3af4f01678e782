// Globals.h -- the ground floor: the state every room of the game shares, grouped by lifetime.
// Nothing here includes a header of the game; every room may include this one.
//
// All of it has static storage and starts at the value given in Globals.cpp (zero where none is
// given). Each banner says who sets a group and when it changes.
#pragma once
#include <cstdint>

struct PlatformInstance;
struct PlatformWindow;
struct PlatformGLContext;

// ---- constants ---------------------------------------------------------------------------

const float kPi = 3.1415925f;
const float kTwoPi = 6.283185f;
const float kHalfPi = 1.5707963f;
const float kStartViewAngle = -1.5707963f;  // the view angle `count` of a new game
const float kFieldOfViewY = 45.0f;          // the scene's perspective: vertical angle, degrees

// ---- records -----------------------------------------------------------------------------

// The 16-byte record of "video.qm", little-endian, read once at start.
struct DisplaySettings {
    int32_t width;
    int32_t height;
    uint8_t fullScreen;   // non-zero: full screen
    uint8_t bumpMapping;  // non-zero: bump-map the table if the driver can
    uint8_t padding[2];
    int32_t colorBits;  // 16 or 32
};
static_assert(sizeof(DisplaySettings) == 16, "video.qm holds exactly this record");

// A client rectangle in pixels.
struct RECT {
    int left, top, right, bottom;
};

// ---- set once at start-up (WinMain, Init); null or zero again after DeInit -----------------

extern DisplaySettings gs;             // zero until "video.qm" is read
extern bool g_bFullScreen;             // from gs.fullScreen before first use
extern PlatformInstance* g_hInstance;  // the program; stored by CreateMyWindow
extern PlatformWindow* g_hWnd;         // the game window; stored by Init before InitializeOpenGL
extern PlatformWindow* g_hDC;          // the window's drawing surface; set by InitializeOpenGL
extern PlatformGLContext* g_hRC;       // the GL context; set by InitializeOpenGL

extern unsigned int g_Texture[48];  // texture names by slot; 0 = not loaded
extern bool hasDot3;                // bump mapping in use
extern bool hasHiresTimer;          // the high-resolution counter is the frame clock
extern unsigned int dlID;           // display list of one ball
extern float gameStartMatrix[16];   // camera modelview at the start angle
extern float upVector[3];
extern float g_Light0Position[4];
extern float g_Shine;

// ---- changed by the window's size messages -----------------------------------------------

extern RECT g_rRect;  // client rectangle; set by Init and on size messages in a window

// ---- per frame (the main loop, from the time the last frame took) -------------------------

extern float delta;        // this frame's time step: 1.0 per 1/32 s, times the slow-down
extern float matrixDelta;  // this frame's unscaled time step, same unit

// ---- per game (set up by the turn's clicks and updates; a new game starts them again) ------

extern float ballSize;     // radius of the arriving balls while they grow
extern float z0;           // bounce height when the move was ordered
extern float v0[3];        // unit horizontal direction of the current launch
extern float shift;        // how far the moving ball is past its field's centre
extern float cat, qat;     // GL_LIGHT1 attenuation while a launched ball lands
extern float matrixCount;  // progress of a launch's table spin, 0 to 2 pi
extern bool matrixMode;    // the spin is running
extern bool matrixDone;    // the spin of the current launch has run

// ---- kept across games (the view, the preview, the pointer and the hover label) -----------

extern float count;              // table view angle, radians; a new game turns it back to the start
extern float nextRot;            // rotation of the preview balls
extern bool quitGame;            // the running fade-out ends the program
extern int xPos, yPos, newXPos;  // last mouse position; xPos -1: none known
extern int ppString;             // hover label shown beside the buttons, 0 = none
extern bool rotating;            // the right button is turning the table
extern int cursorField;          // the keyboard's field cursor, 0-80; the centre field at start
extern bool cursorShown;         // the cursor shows: from an arrow press until the mouse moves
