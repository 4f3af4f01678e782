// Picking.h -- which field or ball lies under a window position, by a selection-mode pass.
#pragma once

// 100 + field for a ball, the field index for a field quad, 190 for the preview, 90 for
// an effect sprite, -1 when nothing was hit. x, y are client pixels, y downwards. drawScene
// draws the frame's scene with its objects' names (the frame function, which sees it is the
// picking pass).
int RetrieveObjectID(int x, int y, void (*drawScene)());
