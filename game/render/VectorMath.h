// VectorMath.h -- three-float vectors and column-major 4x4 matrices as OpenGL stores them.
// No state, no allocation, no argument checks: callers pass distinct out arrays where noted.
#pragma once

void CrossProduct(const float* a, const float* b, float* out);                   // out = a x b; out distinct
void VectorMatrixMult(const float* v, const float* m, float* out);               // out = m * (v, 1); out distinct
void Normalize(float* v);                                                        // v /= |v|
void CalcNormal(float* out, const float* p0, const float* p1, const float* p2);  // unit normal, CCW
float DotProduct(const float* a, const float* b);
void Transform(const float* v, float* out, const float* m);  // m read row by row
void PackTo01(float* v);                                     // [-1, 1] -> [0, 1]
void MatrixInverse(const float* m, float* out);              // rigid transforms only; out may be m
