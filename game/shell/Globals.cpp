// Globals.cpp -- storage and static initial values of the shell's shared state.
#include "shell/Globals.h"

#include <GL/glu.h>

DisplaySettings gs;
bool g_bFullScreen = true;
RECT g_rRect;
float delta = 0.1f;
float matrixDelta = 0.1f;
unsigned int g_Texture[40];
bool hasDot3 = false;
bool hasHiresTimer = false;
unsigned int dlID = 0;
GLUquadric* pObj = gluNewQuadric();
float gameStartMatrix[16];
float upVector[3] = {0, 0, 1};
float g_Light0Position[4] = {0, 0, 4, 1};
float g_Shine = 14;
int xPos = 0, yPos = 0, newXPos = 0;
int ppString = 0;
bool rotating = false;
