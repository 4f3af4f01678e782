// Picking.cpp -- object picking: the whole scene drawn once more in selection mode around the pointer.
#include "render/Picking.h"

#include "core/Globals.h"
#include "render/View.h"

#include <GL/gl.h>
#include <GL/glu.h>

int RetrieveObjectID(int x, int y, void (*drawScene)())
{
    GLuint buffer[32] = {0};
    glSelectBuffer(32, buffer);
    GLint viewport[4];
    glGetIntegerv(GL_VIEWPORT, viewport);

    // The pointer comes in the client's (desktop) pixels, the viewport in the drawable's real
    // pixels; they differ on a HiDPI desktop.
    const int w = g_rRect.right - g_rRect.left;
    const int h = g_rRect.bottom - g_rRect.top;
    double px = x, py = y;
    if (w > 0 && h > 0) {
        px = (double)x * viewport[2] / w;
        py = (double)y * viewport[3] / h;
    }

    glMatrixMode(GL_PROJECTION);
    glPushMatrix();
    glRenderMode(GL_SELECT);
    glLoadIdentity();
    gluPickMatrix(px, viewport[3] - py, 2.0, 2.0, viewport);
    MultSceneProjection(w, h, 0.1, 150.0);  // the frame's perspective, with a nearer plane
    glMatrixMode(GL_MODELVIEW);

    drawScene();

    const GLint hits = glRenderMode(GL_RENDER);
    glMatrixMode(GL_PROJECTION);
    glPopMatrix();
    glMatrixMode(GL_MODELVIEW);

    if (hits <= 0) return -1;
    GLuint name = buffer[3], depth = buffer[1];
    for (GLint i = 1; i < hits && i < 8; i++)
        if (buffer[i * 4 + 1] < depth) {
            depth = buffer[i * 4 + 1];
            name = buffer[i * 4 + 3];
        }
    return (int)name;
}
