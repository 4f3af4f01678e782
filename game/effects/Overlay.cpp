// Overlay.cpp -- bitmap text, decimal counts and the screen bitmaps, drawn flat over the scene.
#include "effects/Overlay.h"

#include "core/Files.h"
#include "core/Globals.h"
#include "render/FramePart.h"

#include <GL/gl.h>

ScreenBitmap sbLaunch, sbNewGame, sbGameOver, sbHiScore, sbSound, sbSoundOff, sbMusic, sbMusicOff, sbLogo, sbMouse,
    sbMaster, sbUnderline, sbUndo;

const float white[4] = {1, 1, 1, 1};

// The font: slot 4, a 6 x 6 grid of 42/256-wide cells from the top-left corner:
// glyphs 0-25 are A-Z, 26-35 the digits.
static const float kCell = 0.1640625f;

// The overlay projection: pixels of the client area, y down. The client size, not the one the
// settings asked for: a window cut to the display is smaller, and the layout, the placing and
// the hit tests all work in its pixels.
static void LoadOverlayProjection()
{
    glOrtho(0, g_rRect.right - g_rRect.left, g_rRect.bottom - g_rRect.top, 0, 0, 10);
}

static int GlyphOf(char ch)
{
    if (ch >= 'A' && ch <= 'Z') return ch - 'A';
    if (ch >= '0' && ch <= '9') return 26 + (ch - '0');
    return -1;
}

int DrawTextA(const char* text, int x, int y, int size, const float* colour)
{
    for (const char* p = text; *p; p++)
        if (GlyphOf(*p) < 0) return 0;

    glBlendFunc(GL_SRC_COLOR, GL_ONE_MINUS_SRC_COLOR);
    glPushMatrix();
    glDisable(GL_LIGHTING);
    glColor4fv(colour);
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    LoadOverlayProjection();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBindTexture(GL_TEXTURE_2D, g_Texture[TEX_FONT]);
    glTranslatef((float)x, (float)y, 0);
    // The whole text in one draw: each glyph the two triangles of its strip, one glyph width on.
    const float s = (float)size;
    float left = 0;
    glBegin(GL_TRIANGLES);
    for (const char* p = text; *p; p++, left += s) {
        int g = GlyphOf(*p);
        int c = g % 6, r = g / 6;
        float u0 = c * kCell, u1 = (c + 1) * kCell;
        float vTop = 1 - r * kCell, vBottom = 1 - (r + 1) * kCell;
        const float corner[4][4] = {
            {u1, vTop, left + s, 0}, {u0, vTop, left, 0}, {u1, vBottom, left + s, s}, {u0, vBottom, left, s}};
        static const int strip[6] = {0, 1, 2, 2, 1, 3};  // the strip's two triangles, same winding
        for (int k : strip) {
            glTexCoord2f(corner[k][0], corner[k][1]);
            glVertex2f(corner[k][2], corner[k][3]);
        }
    }
    glEnd();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    return 1;
}

void NumToString(int n, char* buf, int& len)
{
    char digits[12];
    int k = 0;
    unsigned int v = n < 0 ? 0u : (unsigned int)n;
    do {
        digits[k++] = (char)('0' + v % 10);
        v /= 10;
    } while (v != 0);
    len = k;
    for (int i = 0; i < k; i++) buf[i] = digits[k - 1 - i];
}

void ScreenBitmap::Set(int px, int py, int sideLength, const float* colour, int slot, float rest, float minimum)
{
    x = px;
    y = py;
    side = sideLength;
    for (int i = 0; i < 4; i++) rgba[i] = colour[i];
    texture = slot;
    restAlpha = rest;
    minAlpha = minimum;
}

void ScreenBitmap::Fade(int countOfTurns, float step, int direction)
{
    fadeCount = countOfTurns;
    fadeStep = step;
    fadeDir = direction;
}

void ScreenBitmap::Display()
{
    glDisable(GL_LIGHTING);
    const bool blinking = fadeCount != 0;
    if (blinking) {
        rgba[3] += fadeDir * fadeStep;
        if ((fadeDir < 0 && rgba[3] < minAlpha) || (fadeDir > 0 && rgba[3] > 1.0f)) {
            fadeDir = -fadeDir;
            fadeCount--;
            if (fadeCount == 0) rgba[3] = restAlpha;
        }
    }
    glColor4fv(rgba);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    if (texture > 0 && texture < 40) glBindTexture(GL_TEXTURE_2D, g_Texture[texture]);
    glPushMatrix();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    LoadOverlayProjection();
    glMatrixMode(GL_MODELVIEW);
    glTranslatef((float)x, (float)y, 0);
    const float s = (float)side;
    if (blinking) NoteMovingBox(0, 0, 0, s, s, 0);
    glBegin(GL_TRIANGLE_STRIP);
    glTexCoord2f(0, 1);
    glVertex2f(s, 0);
    glTexCoord2f(1, 1);
    glVertex2f(0, 0);
    glTexCoord2f(0, 0);
    glVertex2f(s, s);
    glTexCoord2f(1, 0);
    glVertex2f(0, s);
    glEnd();
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
}

bool ScreenBitmap::IsInside(int px, int py) { return x <= px && px <= x + side && y <= py && py <= y + side; }

void OrthoMode(int left, int top, int right, int bottom)
{
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    glOrtho(left, right, bottom, top, 0, 10);
    glMatrixMode(GL_MODELVIEW);
}

void PerspectiveMode()
{
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
}
