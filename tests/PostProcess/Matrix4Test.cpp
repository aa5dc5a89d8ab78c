#include "PostProcess/Additional/Matrix4.h"

#include <gtest/gtest.h>

namespace {

TEST(Matrix4, IdentityRowsLeaveThePoint)
{
    const Matrix4 m = init_matrix({1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1});
    const Vec3 p = matr4_rdot(m, {0.25f, -3.5f, 7.0f});
    EXPECT_EQ(p.x, 0.25f);
    EXPECT_EQ(p.y, -3.5f);
    EXPECT_EQ(p.z, 7.0f);
}

TEST(Matrix4, RowsAreStoredColumnMajorAndTheLastColumnTranslates)
{
    const Matrix4 m = init_matrix({0.5f, 0.25f, 0.0f, 0.1f,  //
                                   1.0f, 2.0f, 3.0f, 0.2f,   //
                                   -1.0f, 0.0f, 1.0f, 0.3f,  //
                                   0.0f, 0.0f, 0.0f, 1.0f});
    EXPECT_EQ(m[1], 1.0f);   // row 1, column 0
    EXPECT_EQ(m[4], 0.25f);  // row 0, column 1
    EXPECT_EQ(m[12], 0.1f);  // row 0, column 3
    const Vec3 p = matr4_rdot(m, {2.0f, 4.0f, 8.0f});
    EXPECT_EQ(p.x, 0.5f * 2.0f + 0.25f * 4.0f + 0.0f * 8.0f + 0.1f);
    EXPECT_EQ(p.y, 1.0f * 2.0f + 2.0f * 4.0f + 3.0f * 8.0f + 0.2f);
    EXPECT_EQ(p.z, -1.0f * 2.0f + 0.0f * 4.0f + 1.0f * 8.0f + 0.3f);
}

}  // namespace
