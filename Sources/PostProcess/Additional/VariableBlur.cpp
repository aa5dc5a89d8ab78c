#include "PostProcess/Additional/VariableBlur.h"

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

bool overlaps(const uint8_t* a, int a_row, const uint8_t* b, int b_row, int width, int height)
{
    const auto first_a = reinterpret_cast<uintptr_t>(a), first_b = reinterpret_cast<uintptr_t>(b);
    const uintptr_t last_a = first_a + uintptr_t(height - 1) * uintptr_t(a_row) + uintptr_t(width) * 4 - 1;
    const uintptr_t last_b = first_b + uintptr_t(height - 1) * uintptr_t(b_row) + uintptr_t(width) * 4 - 1;
    return first_a <= last_b && first_b <= last_a;
}

// A packed copy of the source when it overlaps the destination.
std::vector<uint8_t> detach_source(const uint8_t*& src, int& src_row, const uint8_t* dst, int dst_row, int width,
                                   int height)
{
    std::vector<uint8_t> copy;
    if (!overlaps(src, src_row, dst, dst_row, width, height))
        return copy;
    const size_t row_bytes = size_t(width) * 4;
    copy.resize(row_bytes * size_t(height));
    for (int y = 0; y < height; ++y)
        std::copy(src + ptrdiff_t(y) * src_row, src + ptrdiff_t(y) * src_row + row_bytes,
                  copy.data() + size_t(y) * row_bytes);
    src = copy.data();
    src_row = static_cast<int>(row_bytes);
    return copy;
}

bool valid(const uint8_t* src, const uint8_t* dst, int width, int height, int src_row, int dst_row)
{
    return src && dst && width > 0 && height > 0 && src_row >= width * 4 && dst_row >= width * 4;
}

// A half-size beyond the picture selects the same pixels as the picture's
// size; capping it keeps the window arithmetic inside int.
int cap_half(long long h, int width, int height)
{
    const long long cap = std::max(width, height);
    return static_cast<int>(std::min(h, cap));
}

// Running sums of R, G and B over the rows [lo, hi) of one column.
struct ColumnWindow {
    int lo = 0;
    int hi = 0;
    int sum[3] = {0, 0, 0};

    void add(const uint8_t* p, int sign)
    {
        sum[0] += sign * p[1];
        sum[1] += sign * p[2];
        sum[2] += sign * p[3];
    }

    // Moves the window to [new_lo, new_hi): grows first, then shrinks, so
    // that it stays correct even when the new range does not meet the old.
    template <typename Pixel>
    void move_to(int new_lo, int new_hi, Pixel pixel)
    {
        while (hi < new_hi)
            add(pixel(hi++), 1);
        while (lo > new_lo)
            add(pixel(--lo), 1);
        while (lo < new_lo)
            add(pixel(lo++), -1);
        while (hi > new_hi)
            add(pixel(--hi), -1);
    }
};

// Running totals over the columns [lo, hi) of one row.
struct RowWindow {
    int lo = 0;
    int hi = 0;
    int64_t sum[3] = {0, 0, 0};
    int64_t count = 0;

    template <typename Column>
    void add(int x, int sign, Column column)
    {
        const ColumnWindow& c = column(x);
        sum[0] += sign * int64_t(c.sum[0]);
        sum[1] += sign * int64_t(c.sum[1]);
        sum[2] += sign * int64_t(c.sum[2]);
        count += sign * int64_t(c.hi - c.lo);
    }

    template <typename Column>
    void move_to(int new_lo, int new_hi, Column column)
    {
        while (hi < new_hi)
            add(hi++, 1, column);
        while (lo > new_lo)
            add(--lo, 1, column);
        while (lo < new_lo)
            add(lo++, -1, column);
        while (hi > new_hi)
            add(--hi, -1, column);
    }

    void store(uint8_t* p) const
    {
        if (count <= 0)
            return;
        p[1] = static_cast<uint8_t>(sum[0] / count);
        p[2] = static_cast<uint8_t>(sum[1] / count);
        p[3] = static_cast<uint8_t>(sum[2] / count);
    }
};

}  // namespace

int variable_blur_radius(long long delta, int max_radius, int focus, int width, bool radial)
{
    if (max_radius <= 0 || delta <= focus)
        return 0;
    const double half = std::max(width / 2, 1);
    double r = double(max_radius) * double(delta - focus) / half;
    if (radial)
        r = r * 0.2;
    r = std::floor(r);
    if (!(r < double(max_radius)))
        return max_radius;
    return r > 0 ? static_cast<int>(r) : 0;
}

void blur_radial_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int cx,
                      int cy, int max_radius, int focus)
{
    if (!valid(src, dst, width, height, src_row, dst_row))
        return;
    const std::vector<uint8_t> copy = detach_source(src, src_row, dst, dst_row, width, height);

    std::vector<int> rx(static_cast<size_t>(width)), ry(static_cast<size_t>(height));
    for (int x = 0; x < width; ++x)
        rx[size_t(x)] = variable_blur_radius(std::llabs(static_cast<long long>(x) - cx), max_radius, focus, width, true);
    for (int y = 0; y < height; ++y)
        ry[size_t(y)] = variable_blur_radius(std::llabs(static_cast<long long>(y) - cy), max_radius, focus, width, true);

    std::vector<ColumnWindow> columns(static_cast<size_t>(width));
    std::vector<int> half(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const int h = cap_half((static_cast<long long>(rx[size_t(x)]) + ry[size_t(y)]) / 2, width, height);
            half[size_t(x)] = h;
            const uint8_t* column = src + ptrdiff_t(x) * 4;
            columns[size_t(x)].move_to(std::max(0, y - h), std::min(height, y + h + 1),
                                       [column, src_row](int row) { return column + ptrdiff_t(row) * src_row; });
        }
        RowWindow window;
        const auto column = [&columns](int x) -> const ColumnWindow& { return columns[size_t(x)]; };
        uint8_t* out = dst + ptrdiff_t(y) * dst_row;
        for (int x = 0; x < width; ++x) {
            const int h = half[size_t(x)];
            window.move_to(std::max(0, x - h), std::min(width, x + h + 1), column);
            window.store(out + ptrdiff_t(x) * 4);
        }
    }
}

void blur_vertical_argb(const uint8_t* src, uint8_t* dst, int width, int height, int src_row, int dst_row, int cy,
                        int max_radius, int focus)
{
    if (!valid(src, dst, width, height, src_row, dst_row))
        return;
    const std::vector<uint8_t> copy = detach_source(src, src_row, dst, dst_row, width, height);

    std::vector<ColumnWindow> columns(static_cast<size_t>(width));
    for (int y = 0; y < height; ++y) {
        const int r = variable_blur_radius(std::llabs(static_cast<long long>(y) - cy), max_radius, focus, width, false);
        const int h = cap_half(r / 2, width, height);
        const int lo = std::max(0, y - h), hi = std::min(height, y + h + 1);
        for (int x = 0; x < width; ++x) {
            const uint8_t* column = src + ptrdiff_t(x) * 4;
            columns[size_t(x)].move_to(lo, hi, [column, src_row](int row) { return column + ptrdiff_t(row) * src_row; });
        }
        RowWindow window;
        const auto column = [&columns](int x) -> const ColumnWindow& { return columns[size_t(x)]; };
        uint8_t* out = dst + ptrdiff_t(y) * dst_row;
        for (int x = 0; x < width; ++x) {
            window.move_to(std::max(0, x - h), std::min(width, x + h + 1), column);
            window.store(out + ptrdiff_t(x) * 4);
        }
    }
}
