// View.h -- the frame's view of the table: the clear, the perspective, the camera, the table's
// turn about its centre and the eye point, computed once per frame for everything drawn after.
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

// Multiplies the scene's perspective at a client size onto the current matrix: 45 degrees up and
// down for the 4:3 stage of the layout, reaching out to the client area's edges (gluPerspective
// at the client's aspect where the client area is 4:3), between the near and far planes.
void MultSceneProjection(int clientWidth, int clientHeight, double zNear, double zFar);
// Turns the scene's perspective, the current projection (a picking pass's pick region included),
// into the overlay frame's, for what is drawn as part of the overlay's layout (the preview);
// nothing at 4:3, where the two are one. The projection as it was is kept in `saved` (16
// numbers) for RestoreProjection.
void UseFrameProjection(int clientWidth, int clientHeight, double saved[16]);
void RestoreProjection(const double saved[16]);

// The current modelview's forward (at) and up directions in table space, for the listener.
void ViewDirections(float* at, float* up);

// Keeps the current modelview matrix (the table's) across a drawing that resets it, and brings
// it back.
void PushView();
void PopView();
