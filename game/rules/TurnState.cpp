// TurnState.cpp -- whether the turn waits, which ball is still arriving, the launched ball's frame.
#include "rules/TurnState.h"

#include "core/Globals.h"
#include "rules/Table.h"

#include <cmath>

bool Waiting() { return t.state == GS_WAIT || t.state == GS_SELECTED || t.state == GS_AIMING; }

bool NotCreatingOn(int row, int col)
{
    if (t.state != GS_ARRIVING) return true;
    for (int i = 0; i < t.newCount; i++)
        if (t.newCells[i] == row * 9 + col) return false;
    return true;
}

void FlightFrame(float angle, float* m)
{
    const float s = angle * r.distance / kPi;
    const float tx = r.startX + s * r.dirX;
    const float ty = r.startY + s * r.dirY;
    const float tz = 4.5f * std::sin(angle) + 0.5f;

    // Rotation about v0 x (0, 0, 1) = (v0y, -v0x, 0), as glRotatef builds it.
    float ax = v0[1], ay = -v0[0];
    float len = std::sqrt(ax * ax + ay * ay);
    if (len > 0) {
        ax /= len;
        ay /= len;
    } else {
        ax = 1;
        ay = 0;
    }
    const float degrees = std::atan(std::cos(angle)) * 180.0f / kPi - 90.0f;
    const float rad = degrees * kPi / 180.0f;
    const float c = std::cos(rad), sn = std::sin(rad), k = 1 - c;
    // Column-major: the axis has no z component.
    m[0] = ax * ax * k + c;
    m[4] = ax * ay * k;
    m[8] = ay * sn;
    m[12] = tx;
    m[1] = ay * ax * k;
    m[5] = ay * ay * k + c;
    m[9] = -ax * sn;
    m[13] = ty;
    m[2] = -ay * sn;
    m[6] = ax * sn;
    m[10] = c;
    m[14] = tz;
    m[3] = 0;
    m[7] = 0;
    m[11] = 0;
    m[15] = 1;
}
