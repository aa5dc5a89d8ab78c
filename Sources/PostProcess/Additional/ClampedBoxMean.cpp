#include "PostProcess/Additional/ClampedBoxMean.h"

#include <algorithm>
#include <cstddef>

namespace {

template <typename T>
void buildTable(const uint8_t* argb, int width, int height, std::vector<T>& table)
{
    const size_t stride = size_t(width) + 1;
    table.assign(stride * (size_t(height) + 1) * 3, 0);
    for (int y = 0; y < height; ++y) {
        T row[3] = {0, 0, 0};
        const uint8_t* p = argb + size_t(y) * size_t(width) * 4;
        for (int x = 0; x < width; ++x, p += 4) {
            const size_t above = (size_t(y) * stride + size_t(x) + 1) * 3;
            const size_t at = above + stride * 3;
            for (int ch = 0; ch < 3; ++ch) {
                row[ch] = T(row[ch] + p[1 + ch]);
                table[at + size_t(ch)] = T(table[above + size_t(ch)] + row[ch]);
            }
        }
    }
}

template <typename T>
uint64_t rectSum(const std::vector<T>& table, int width, int c0, int c1, int r0, int r1, int ch)
{
    const size_t stride = size_t(width) + 1;
    auto at = [&](int x, int y) { return table[(size_t(y) * stride + size_t(x)) * 3 + size_t(ch)]; };
    return uint64_t(T(at(c1 + 1, r1 + 1) - at(c0, r1 + 1) - at(c1 + 1, r0) + at(c0, r0)));
}

}  // namespace

ClampedBoxMean::ClampedBoxMean(const uint8_t* argb, int width, int height) : m_width(width), m_height(height)
{
    if (255ull * uint64_t(width) * uint64_t(height) < (1ull << 32))
        buildTable(argb, width, height, m_narrow);
    else
        buildTable(argb, width, height, m_wide);
}

void ClampedBoxMean::addRect(int c0, int c1, int r0, int r1, unsigned __int128 weight,
                             unsigned __int128 (&sum)[3]) const
{
    if (weight == 0)
        return;
    for (int ch = 0; ch < 3; ++ch)
        sum[ch] += weight *
            (m_narrow.empty() ? rectSum(m_wide, m_width, c0, c1, r0, r1, ch)
                              : rectSum(m_narrow, m_width, c0, c1, r0, r1, ch));
}

RGBTriple ClampedBoxMean::mean(int x, int y, long long r) const
{
    // The box's columns a..b; those left of the image read column 0, those
    // right of it column width - 1 (likewise the rows).
    const long long a = x - r, b = x + r - 1, t = y - r, u = y + r - 1;
    const int c0 = int(std::max(a, 0ll)), c1 = int(std::min(b, (long long)m_width - 1));
    const int r0 = int(std::max(t, 0ll)), r1 = int(std::min(u, (long long)m_height - 1));
    const unsigned __int128 left = uint64_t(c0 - a), right = uint64_t(b - c1);
    const unsigned __int128 top = uint64_t(r0 - t), bottom = uint64_t(u - r1);
    const int lastColumn = m_width - 1, lastRow = m_height - 1;
    unsigned __int128 sum[3] = {0, 0, 0};
    addRect(c0, c1, r0, r1, 1, sum);
    addRect(0, 0, r0, r1, left, sum);
    addRect(lastColumn, lastColumn, r0, r1, right, sum);
    addRect(c0, c1, 0, 0, top, sum);
    addRect(c0, c1, lastRow, lastRow, bottom, sum);
    addRect(0, 0, 0, 0, left * top, sum);
    addRect(0, 0, lastRow, lastRow, left * bottom, sum);
    addRect(lastColumn, lastColumn, 0, 0, right * top, sum);
    addRect(lastColumn, lastColumn, lastRow, lastRow, right * bottom, sum);
    const long double side = 2.0L * (long double)r;
    const long double n = 255.0L * side * side;
    return {float((long double)sum[0] / n), float((long double)sum[1] / n), float((long double)sum[2] / n)};
}
