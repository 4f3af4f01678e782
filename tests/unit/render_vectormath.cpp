// render_vectormath.cpp -- vectors and column-major matrices.
#include "render/VectorMath.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {
void ExpectVec(const float* v, float x, float y, float z)
{
    // The tolerance is absolute, which suits the small components compared here.
    EXPECT_NEAR(v[0], x, 1e-6f);
    EXPECT_NEAR(v[1], y, 1e-6f);
    EXPECT_NEAR(v[2], z, 1e-6f);
}
// Each group of four numbers is a column, so the translation sits in elements 12 to 14.
const float kTranslate123[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 1, 2, 3, 1};
// The first column is (0, 1, 0): x turns onto y, and the second turns y onto -x.
const float kRotZ90[16] = {0, 1, 0, 0, -1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
}  // namespace

TEST(VectorMath, CrossProductIsRightHanded)
{
    const float x[3] = {1, 0, 0}, y[3] = {0, 1, 0};
    float out[3];
    CrossProduct(x, y, out);
    ExpectVec(out, 0, 0, 1);
    // Swapping the operands flips the sign, so a mixed-up order cannot pass.
    CrossProduct(y, x, out);
    ExpectVec(out, 0, 0, -1);
}

TEST(VectorMath, NormalOfACounterClockwiseTriangle)
{
    const float p0[3] = {0, 0, 0}, p1[3] = {1, 0, 0}, p2[3] = {0, 1, 0};
    float n[3];
    CalcNormal(n, p0, p1, p2);
    ExpectVec(n, 0, 0, 1);
    // A triangle away from the origin with unequal edges: (0, 3, 0) x (0, 0, 5) is (15, 0, 0), so
    // the expected (1, 0, 0) needs both the subtraction of q0 and the normalizing.
    const float q0[3] = {2, 2, 2}, q1[3] = {2, 5, 2}, q2[3] = {2, 2, 7};
    CalcNormal(n, q0, q1, q2);
    ExpectVec(n, 1, 0, 0);
}

TEST(VectorMath, PointTimesMatrixReadsColumnsTransformReadsRows)
{
    const float origin[3] = {0, 0, 0};
    float out[3];
    VectorMatrixMult(origin, kTranslate123, out);
    ExpectVec(out, 1, 2, 3);
    // The output is the second argument here, not the last. No translation is added, so the origin
    // stays put.
    Transform(origin, out, kTranslate123);
    ExpectVec(out, 0, 0, 0);
    const float p[3] = {1, 0, 0};
    VectorMatrixMult(p, kRotZ90, out);
    ExpectVec(out, 0, 1, 0);
    // Reading the matrix the other way round applies its transpose, which for a pure rotation is
    // the inverse: x goes to -y instead of y.
    Transform(p, out, kRotZ90);
    ExpectVec(out, 0, -1, 0);
}

TEST(VectorMath, NormalizeDotAndPack)
{
    float v[3] = {3, 0, 4};
    // The length is 5, from 9 + 16 = 25.
    Normalize(v);
    ExpectVec(v, 0.6f, 0, 0.8f);
    const float a[3] = {1, 2, 3}, b[3] = {4, -5, 6};
    EXPECT_FLOAT_EQ(DotProduct(a, b), 12);
    float w[3] = {-1, 0, 1};
    // Maps -1..1 onto 0..1, as v / 2 + 1 / 2 does.
    PackTo01(w);
    ExpectVec(w, 0, 0.5f, 1);
}

TEST(VectorMath, InverseOfRigidTransforms)
{
    float inv[16];
    MatrixInverse(kTranslate123, inv);
    ExpectVec(inv + 12, -1, -2, -3);
    MatrixInverse(kRotZ90, inv);
    const float p[3] = {1, 0, 0};
    float out[3];
    VectorMatrixMult(p, inv, out);
    ExpectVec(out, 0, -1, 0);

    // rotation about z by 30 degrees, then a translation: inverse undoes it, in place too
    float c = std::cos(0.5235988f), s = std::sin(0.5235988f);
    float m[16] = {c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 4.5f, -2, 7, 1};
    float separate[16], inPlace[16];
    MatrixInverse(m, separate);
    for (int i = 0; i < 16; i++) inPlace[i] = m[i];
    // Source and destination are the same array, so no element may be overwritten before its last
    // use; the result must match the separate one.
    MatrixInverse(inPlace, inPlace);
    const float q[3] = {1.5f, 2.5f, -3};
    float moved[3], back[3];
    VectorMatrixMult(q, m, moved);
    VectorMatrixMult(moved, separate, back);
    // Looser than ExpectVec, because rounding from the inverse and two multiplications adds up.
    for (int i = 0; i < 3; i++) EXPECT_NEAR(back[i], q[i], 1e-5f);
    for (int i = 0; i < 16; i++) EXPECT_FLOAT_EQ(inPlace[i], separate[i]);
    // Elements 3 and 15 belong to the bottom row, which must stay 0 0 0 1 for the inverse to be a
    // rigid transform too.
    EXPECT_EQ(separate[3], 0);
    EXPECT_EQ(separate[15], 1);
}
