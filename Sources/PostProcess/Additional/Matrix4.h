#pragma once

// 4 x 4 colour matrices: 16 floats in column-major order (element 4c + r is
// row r of column c), applied to a point (x, y, z) as (x, y, z, 1). The
// old-photo looks build their channel mixers with these. Single precision,
// summed left to right.

#include <array>
#include <cstddef>

using Matrix4 = std::array<float, 16>;

struct Vec3 {
    float x = 0;
    float y = 0;
    float z = 0;
};

// The matrix whose rows are given one after another (rows[4r + c] is row r,
// column c), stored column-major.
inline Matrix4 init_matrix(const std::array<float, 16>& rows)
{
    Matrix4 m{};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 4; ++c)
            m[size_t(4 * c + r)] = rows[size_t(4 * r + c)];
    return m;
}

// The point transformed by the matrix's first three rows.
inline Vec3 matr4_rdot(const Matrix4& m, const Vec3& p)
{
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}
