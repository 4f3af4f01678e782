// Overlay.cpp -- bitmap text, decimal counts and the screen bitmaps, drawn flat over the scene.
#include "effects/Overlay.h"

#include "core/Files.h"
#include "core/GlyphSheet.h"
#include "core/Globals.h"
#include "render/FramePart.h"

#include <GL/gl.h>

ScreenBitmap sbLaunch, sbNewGame, sbGameOver, sbHiScore, sbSound, sbSoundOff, sbMusic, sbMusicOff, sbLogo, sbMouse,
    sbMaster, sbUnderline, sbUndo;

const float white[4] = {1, 1, 1, 1};

// The overlay projection: pixels of the client area, y down. The client size, not the one the
// settings asked for: a window cut to the display is smaller, and the layout, the placing and
// the hit tests all work in its pixels.
static void LoadOverlayProjection()
{
    glOrtho(0, g_rRect.right - g_rRect.left, g_rRect.bottom - g_rRect.top, 0, 0, 10);
}

// The glyphs of a text at the current matrices, each the two triangles of its strip, one glyph
// width on, all in one draw. A blank (a space) is a black square, which the blend leaves unseen:
// it only moves on.
static void DrawGlyphs(const char* text, float s)
{
    const float texelU = 1.0f / kGlyphSheetWidth, texelV = 1.0f / kGlyphSheetHeight;
    int glyphs = 0;
    glBegin(GL_TRIANGLES);
    for (const char* p = text; *p; glyphs++) {
        const char32_t c = NextCharacter(p);
        if (c == ' ' || c == 0xA0) continue;
        const int cell = GlyphCell(c);
        const float left = glyphs * s;
        const float u0 = GlyphSquareLeft(cell) * texelU, u1 = (GlyphSquareLeft(cell) + kGlyphSquareSide) * texelU;
        const float vTop = 1 - GlyphSquareTop(cell) * texelV;
        const float vBottom = 1 - (GlyphSquareTop(cell) + kGlyphSquareSide) * texelV;
        const float corner[4][4] = {
            {u1, vTop, left + s, 0}, {u0, vTop, left, 0}, {u1, vBottom, left + s, s}, {u0, vBottom, left, s}};
        static const int strip[6] = {0, 1, 2, 2, 1, 3};  // the strip's two triangles, same winding
        for (int k : strip) {
            glTexCoord2f(corner[k][0], corner[k][1]);
            glVertex2f(corner[k][2], corner[k][3]);
        }
    }
    glEnd();
}

int DrawTextA(const char* text, int x, int y, int size, const float* colour)
{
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
    const float s = (float)size;
    const int glyphs = GlyphCount(text);
    // A text wholly outside a part frame's rectangle would send the renderer work for no pixel;
    // its state is set all the same, for what is drawn after it.
    if (!OutsideThePart(0, 0, 0, glyphs * s, s, 0)) DrawGlyphs(text, s);
    glDisable(GL_BLEND);
    glEnable(GL_DEPTH_TEST);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
    glEnable(GL_LIGHTING);
    return glyphs;
}

void DarkenFrame(float alpha)
{
    static const float black[4] = {0, 0, 0, 1};
    const int w = g_rRect.right - g_rRect.left, h = g_rRect.bottom - g_rRect.top;
    ScreenBitmap shade = {};
    shade.Set(0, 0, w + h, black, -1, 1.0f, 0.4f);
    shade.rgba[3] = alpha;
    glBlendFunc(GL_ZERO, GL_ONE_MINUS_SRC_ALPHA);
    glDisable(GL_TEXTURE_2D);
    shade.Display();
    glEnable(GL_TEXTURE_2D);
}

void DrawPanel(int left, int top, int right, int bottom)
{
    static const float fill[3] = {0.03f, 0.03f, 0.05f}, edge[3] = {0.3f, 0.3f, 0.34f};
    glPushMatrix();
    glLoadIdentity();
    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glLoadIdentity();
    LoadOverlayProjection();
    glMatrixMode(GL_MODELVIEW);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_BLEND);
    glDisable(GL_TEXTURE_2D);
    // The overlay's projection turns y over, and with it the rectangles' winding.
    const bool culling = glIsEnabled(GL_CULL_FACE);
    glDisable(GL_CULL_FACE);
    // The whole rectangle in the edge's colour, then the fill over it but for e pixels each side.
    const int e = (bottom - top) / 200 + 1;
    glColor3fv(edge);
    glRecti(left, top, right, bottom);
    glColor3fv(fill);
    glRecti(left + e, top + e, right - e, bottom - e);
    if (culling) glEnable(GL_CULL_FACE);
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    glEnable(GL_LIGHTING);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);
    glPopMatrix();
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
    if (blinking) NoteMovingBox(0, 0, 0, s, s, 0, false);
    // Wholly outside a part frame's rectangle the square would be work for no pixel; its state
    // is set all the same.
    if (!OutsideThePart(0, 0, 0, s, s, 0)) {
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
    }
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
