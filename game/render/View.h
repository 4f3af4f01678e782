// View.h -- the frame's view of the table: the clear, the camera, the table's turn about its
// centre and the eye point, computed once per frame for everything drawn after.
#pragma once

extern float tableRotationMatrix[16];         // this frame's turn of the table about its centre
extern float inverseTableRotationMatrix[16];  // its inverse: brings lights into table space
extern float eyePoint[3];                     // this frame's eye point E, table coordinates

// The frame being drawn is the picking pass: OpenGL is in selection mode.
bool SelectionPass();

// Clears the colour and depth buffers; in the picking pass starts the name stack too.
void ClearFrame(bool selection);

// The eye point, the camera and the table's turn about its centre at view angle `angle`;
// leaves the modelview matrix at camera times turn, the matrix the table is drawn in.
void SetUpView(float angle);

// The current modelview's forward (at) and up directions in table space, for the listener.
void ViewDirections(float* at, float* up);

// Keeps the current modelview matrix (the table's) across a drawing that resets it, and brings
// it back.
void PushView();
void PopView();
