// VectorMath.cpp -- the vector and matrix helpers of the table turn, the fireball and the bump lighting.
#include "render/VectorMath.h"

#include <cmath>

// Plain arithmetic on caller-owned arrays, with results written through the out pointers. The
// normal of a triangle is built from the cross product and the normalisation. Two functions apply
// a matrix to a point and differ in how they read it, by columns or by rows, so they are not
// interchangeable.
void CrossProduct(const float* a, const float* b, float* out)
{
    out[0] = a[1] * b[2] - a[2] * b[1];
    out[1] = a[2] * b[0] - a[0] * b[2];
    out[2] = a[0] * b[1] - a[1] * b[0];
}

void VectorMatrixMult(const float* v, const float* m, float* out)
{
    // Elements 12 to 14 are the translation; the bottom row is ignored and nothing is divided by
    // w.
    for (int i = 0; i < 3; i++) out[i] = m[i] * v[0] + m[4 + i] * v[1] + m[8 + i] * v[2] + m[12 + i];
}

// The length must not be zero, since it is the divisor.
void Normalize(float* v)
{
    float len = (float)std::sqrt(v[0] * v[0] + v[1] * v[1] + v[2] * v[2]);
    v[0] /= len;
    v[1] /= len;
    v[2] /= len;
}

// The order of the points picks the side: (0,0,0), (1,0,0), (0,1,0) give (0,0,1), and swapping the
// last two gives (0,0,-1). The three must not lie on one line, which would leave no length to
// normalise.
void CalcNormal(float* out, const float* p0, const float* p1, const float* p2)
{
    float e1[3] = {p1[0] - p0[0], p1[1] - p0[1], p1[2] - p0[2]};
    float e2[3] = {p2[0] - p0[0], p2[1] - p0[1], p2[2] - p0[2]};
    CrossProduct(e1, e2, out);
    Normalize(out);
}

float DotProduct(const float* a, const float* b) { return a[0] * b[0] + a[1] * b[1] + a[2] * b[2]; }

// On a column-major rigid matrix this applies the transposed rotation, turning a direction back,
// and leaves the translation out, as elements 3, 7 and 11 are zero there.
void Transform(const float* v, float* out, const float* m)
{
    for (int i = 0; i < 3; i++) out[i] = m[4 * i] * v[0] + m[4 * i + 1] * v[1] + m[4 * i + 2] * v[2] + m[4 * i + 3];
}

void PackTo01(float* v)
{
    for (int i = 0; i < 3; i++) v[i] = v[i] * 0.5f + 0.5f;
}

void MatrixInverse(const float* m, float* out)
{
    // The copy lets out be the same array as m.
    float a[16];
    for (int i = 0; i < 16; i++) a[i] = m[i];
    const float t0 = a[12], t1 = a[13], t2 = a[14];
    // The inverse of a pure rotation is its transpose; a scale in m would not be undone.
    for (int rr = 0; rr < 3; rr++)
        for (int c = 0; c < 3; c++) out[4 * c + rr] = a[4 * rr + c];
    // The new translation is the old one turned back by that transpose and negated.
    out[12] = -(a[0] * t0 + a[1] * t1 + a[2] * t2);
    out[13] = -(a[4] * t0 + a[5] * t1 + a[6] * t2);
    out[14] = -(a[8] * t0 + a[9] * t1 + a[10] * t2);
    out[3] = out[7] = out[11] = 0;
    out[15] = 1;
}
