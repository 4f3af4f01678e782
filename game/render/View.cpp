// View.cpp -- the frame's clear, its perspective, its camera and the table's turn about its centre.
#include "render/View.h"

#include "core/Globals.h"
#include "render/OverlayLayout.h"
#include "render/VectorMath.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cmath>

float tableRotationMatrix[16];
float inverseTableRotationMatrix[16];
float eyePoint[3];

bool SelectionPass()
{
    GLint mode = GL_RENDER;
    glGetIntegerv(GL_RENDER_MODE, &mode);
    return mode == GL_SELECT;
}

void ClearFrame(bool selection)
{
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    if (selection) {
        glInitNames();
        glPushName(0);
    }
}

void SetUpView(float a)
{
    eyePoint[0] = 6 * std::cos(a) + 4.5f;
    eyePoint[1] = 6 * std::sin(a) + 4.5f;
    eyePoint[2] = 13.5f;

    // Camera, then the table's turn about its centre.
    glLoadMatrixf(gameStartMatrix);
    glPushMatrix();
    glLoadIdentity();
    glTranslatef(4.5f, 4.5f, 0);
    glRotatef(-(a + kPi / 2) * 180.0f / kPi, 0, 0, 1);
    glTranslatef(-4.5f, -4.5f, 0);
    glGetFloatv(GL_MODELVIEW_MATRIX, tableRotationMatrix);
    glPopMatrix();
    glMultMatrixf(tableRotationMatrix);
    MatrixInverse(tableRotationMatrix, inverseTableRotationMatrix);
}

void ViewDirections(float* at, float* up)
{
    float m[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, m);
    at[0] = m[2];
    at[1] = m[6];
    at[2] = m[10];
    up[0] = -m[1];
    up[1] = -m[5];
    up[2] = -m[9];
}

void PushView() { glPushMatrix(); }
void PopView() { glPopMatrix(); }

void MultSceneProjection(int clientWidth, int clientHeight, double zNear, double zFar)
{
    const int w = clientWidth > 0 ? clientWidth : 1, h = clientHeight > 0 ? clientHeight : 1;
    if (SceneFrustumIsSymmetric(w, h)) {
        gluPerspective(kFieldOfViewY, (double)w / (double)h, zNear, zFar);
        return;
    }
    const SceneFrustum f = SceneFrustumAt(w, h);
    glFrustum(f.left * zNear, f.right * zNear, f.bottom * zNear, f.top * zNear, zNear, zFar);
}

void UseFrameProjection(int clientWidth, int clientHeight, double saved[16])
{
    // Saved and loaded again rather than pushed: a picking pass has already pushed the projection
    // stack, whose depth may be two.
    glGetDoublev(GL_PROJECTION_MATRIX, saved);
    if (SceneFrustumIsSymmetric(clientWidth, clientHeight)) return;
    // Both perspectives map eye x to clip a x + b z (a = 2 / (right - left), b = (right + left) /
    // (right - left)), alike in y, and share their depth rows; the scene's turns into the frame's
    // by a shear of eye space applied before it: x' = (aF / aS) x + ((bF - bS) / aS) z.
    const SceneFrustum s = SceneFrustumAt(clientWidth, clientHeight), f = FrameFrustumAt(clientWidth, clientHeight);
    const double asx = 2 / (s.right - s.left), bsx = (s.right + s.left) / (s.right - s.left);
    const double afx = 2 / (f.right - f.left), bfx = (f.right + f.left) / (f.right - f.left);
    const double asy = 2 / (s.top - s.bottom), bsy = (s.top + s.bottom) / (s.top - s.bottom);
    const double afy = 2 / (f.top - f.bottom), bfy = (f.top + f.bottom) / (f.top - f.bottom);
    double shear[16] = {};  // column-major: x and y scaled, z's column carries the shift
    shear[0] = afx / asx;
    shear[5] = afy / asy;
    shear[8] = (bfx - bsx) / asx;
    shear[9] = (bfy - bsy) / asy;
    shear[10] = shear[15] = 1;
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glMultMatrixd(shear);
    glMatrixMode((GLenum)mode);
}

void RestoreProjection(const double saved[16])
{
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    glLoadMatrixd(saved);
    glMatrixMode((GLenum)mode);
}
