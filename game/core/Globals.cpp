// Globals.cpp -- storage and initial values of the state every room shares.
#include "core/Globals.h"

// Gives the shared state its one definition, built from constants alone, so the values already
// stand before the constructors of static objects in other files run.
DisplaySettings gs;
bool g_bFullScreen = true;
PlatformInstance* g_hInstance;
PlatformWindow* g_hWnd;
PlatformWindow* g_hDC;
PlatformGLContext* g_hRC;

unsigned int g_Texture[48];
bool hasDot3 = false;
bool hasHiresTimer = false;
unsigned int dlID = 0;
float gameStartMatrix[16];
float upVector[3] = {0, 0, 1};
float g_Light0Position[4] = {0, 0, 4, 1};
float g_Shine = 14;

RECT g_rRect;

float delta = 0.1f;
float matrixDelta = 0.1f;

float ballSize = 0;
float z0 = 0;
float v0[3] = {0, 0, 0};
float shift = 0;
float cat = 0.01f, qat = 0.2f;
float matrixCount = 0;
bool matrixMode = false;
bool matrixDone = false;

float count = kStartViewAngle;
float nextRot = 0;
bool quitGame = false;
int xPos = 0, yPos = 0, newXPos = 0;
int ppString = 0;
bool rotating = false;
// Row times 9 plus column: row 4, column 4 gives 40, the middle of 0 to 80.
int cursorField = 4 * 9 + 4;
bool cursorShown = false;
