// Frame.h -- the OpenGL state the turn logic changes without knowing OpenGL: the effect
// lights and drawing a ball in a local frame. Lights are named by their GL enum value.
#pragma once
#include "rules/Table.h"

void LightOff(int light);
void EffectLightsOff();                             // GL_LIGHT1 ... GL_LIGHT7
void PlaceLight(int light, const float* position);  // under the current modelview
void PlaceLightInFrame(int light, const float* frame, const float* position);
void SetLightAttenuation(int light, float constant, float quadratic);
void DrawBallInFrame(const float* frame, COLORS colour);  // a resting-size ball at the frame's origin
