// Frame.cpp -- lights and local frames on behalf of the turn logic.
#include "render/Frame.h"

#include "render/Draw.h"

#include <GL/gl.h>

// Forwards light and ball requests straight to the current OpenGL context; the calls taking a
// frame multiply it onto the current matrix and pop it afterwards.
void LightOff(int light) { glDisable((GLenum)light); }

void EffectLightsOff()
{
    for (int k = 0; k < 7; k++) glDisable((GLenum)avLight[k]);
}

void PlaceLight(int light, const float* position) { glLightfv((GLenum)light, GL_POSITION, position); }

void PlaceLightInFrame(int light, const float* frame, const float* position)
{
    glPushMatrix();
    glMultMatrixf(frame);
    // OpenGL transforms the position by the modelview at this call, so the light stays put after
    // the pop.
    glLightfv((GLenum)light, GL_POSITION, position);
    glPopMatrix();
}

void SetLightAttenuation(int light, float constant, float quadratic)
{
    glLightf((GLenum)light, GL_CONSTANT_ATTENUATION, constant);
    // The linear term stays as it was; with it 0, constant 1 and quadratic 0.25 halve the light at
    // distance 2.
    glLightf((GLenum)light, GL_QUADRATIC_ATTENUATION, quadratic);
}

void DrawBallInFrame(const float* frame, COLORS colour)
{
    glPushMatrix();
    glMultMatrixf(frame);
    // Exactly 0.5 selects DrawBall's compiled sphere; field (0, 0) matters only for its selection
    // name and burning test.
    DrawBall(0, 0, 0, colour, 0, 0, 0.5f);
    glPopMatrix();
}
