// View.cpp -- the frame's clear, its camera and the table's turn about its centre.
#include "render/View.h"

#include "core/Globals.h"
#include "render/VectorMath.h"

#include <GL/gl.h>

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
