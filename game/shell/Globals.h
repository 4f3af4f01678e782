// Globals.h -- the shell's shared state: display settings, client rectangle, time step, GL resources.
// All are set during start-up (WinMain, Init) unless a comment says otherwise.
#pragma once
#include <cstdint>

// The 16-byte record of "video.qm", little-endian, read once at start.
struct DisplaySettings {
    int32_t width;
    int32_t height;
    uint8_t fullScreen;   // non-zero: full screen
    uint8_t bumpMapping;  // non-zero: bump-map the table if the driver can
    uint8_t padding[2];
    int32_t colorBits;    // 16 or 32
};
static_assert(sizeof(DisplaySettings) == 16, "video.qm holds exactly this record");

// A client rectangle in pixels.
struct RECT {
    int left, top, right, bottom;
};

struct GLUquadric;

extern DisplaySettings gs;         // zero until "video.qm" is read
extern bool g_bFullScreen;         // from gs.fullScreen before first use
extern RECT g_rRect;               // client rectangle; set by Init and on size messages in a window

extern float delta;                // this frame's time step: 1.0 per 1/32 s, times the slow-down
extern float matrixDelta;          // this frame's unscaled time step, same unit

extern unsigned int g_Texture[40]; // texture names by slot; 0 = not loaded
extern bool hasDot3;               // bump mapping in use
extern bool hasHiresTimer;         // the high-resolution counter is the frame clock
extern unsigned int dlID;          // display list of one ball
extern GLUquadric* pObj;           // the sphere quadric, made before start-up
extern float gameStartMatrix[16];  // camera modelview at the start angle
extern float upVector[3];
extern float g_Light0Position[4];
extern float g_Shine;
extern int xPos, yPos, newXPos;    // last mouse position; xPos -1: none known
extern int ppString;               // hover label shown beside the buttons, 0 = none
extern bool rotating;              // the right button is turning the table
