#include "uikit/AreaScaler.h"

#include <algorithm>

namespace ui {

namespace {

// One axis's weights in fixed point; two axes' product (2^20) times a byte
// stays well inside 32 bits.
constexpr uint32_t kOne = 1u << 10;

}  // namespace

AreaScaler::Axis::Axis(int sourceSize_, int size_) : sourceSize(std::max(sourceSize_, 1)), size(std::max(size_, 1))
{
    // In units of 1/size of a source pixel, output pixel i spans
    // [i * sourceSize, (i + 1) * sourceSize) and source pixel s spans
    // [s * size, (s + 1) * size): overlaps are exact integers.
    const int64_t n = sourceSize, m = size;
    first.resize(size_t(size));
    tapsBegin.reserve(size_t(size) + 1);
    for (int64_t i = 0; i < m; ++i) {
        const int64_t a = i * n, b = (i + 1) * n;
        const int64_t s0 = a / m, s1 = std::min((b + m - 1) / m, n);
        first[size_t(i)] = int(s0);
        tapsBegin.push_back(int(weights.size()));
        uint32_t sum = 0;
        size_t largest = weights.size();
        for (int64_t s = s0; s < s1; ++s) {
            const int64_t overlap = std::min(b, (s + 1) * m) - std::max(a, s * m);
            const auto w = uint32_t((overlap * kOne + n / 2) / n);
            if (weights.size() == largest || w > weights[largest])
                largest = weights.size();
            weights.push_back(w);
            sum += w;
        }
        // Rounding must not brighten or darken a flat colour.
        weights[largest] += kOne - sum;
    }
    tapsBegin.push_back(int(weights.size()));
}

std::pair<int, int> AreaScaler::Axis::reach(int from, int to) const
{
    from = std::clamp(from, 0, sourceSize);
    to = std::clamp(to, from, sourceSize);
    if (from == to)
        return {0, 0};
    // Output i meets [from, to) when i * sourceSize < to * size and
    // (i + 1) * sourceSize > from * size.
    const int64_t n = sourceSize, m = size;
    const auto begin = int(int64_t(from) * m / n);
    const auto end = int(std::min<int64_t>((int64_t(to) * m + n - 1) / n, m));
    return {begin, end};
}

AreaScaler::AreaScaler(int sourceWidth, int sourceHeight, int width, int height)
    : x_(sourceWidth, width), y_(sourceHeight, height)
{
}

PixelBox AreaScaler::reach(const PixelBox& changed) const
{
    const auto [x0, x1] = x_.reach(changed.x, changed.x + changed.width);
    const auto [y0, y1] = y_.reach(changed.y, changed.y + changed.height);
    if (x1 <= x0 || y1 <= y0)
        return {};
    return {x0, y0, x1 - x0, y1 - y0};
}

PixelBox AreaScaler::scale(const uint8_t* source, size_t sourceRowBytes, const PixelBox& changed, uint8_t* out,
                           size_t outRowBytes) const
{
    const PixelBox box = reach(changed);
    for (int oy = box.y; oy < box.y + box.height; ++oy) {
        const int rowTaps = y_.tapsBegin[size_t(oy) + 1] - y_.tapsBegin[size_t(oy)];
        const uint32_t* rowWeights = y_.weights.data() + y_.tapsBegin[size_t(oy)];
        const uint8_t* firstRow = source + size_t(y_.first[size_t(oy)]) * sourceRowBytes;
        uint8_t* o = out + size_t(oy) * outRowBytes + size_t(box.x) * 4;
        for (int ox = box.x; ox < box.x + box.width; ++ox, o += 4) {
            const int columnTaps = x_.tapsBegin[size_t(ox) + 1] - x_.tapsBegin[size_t(ox)];
            const uint32_t* columnWeights = x_.weights.data() + x_.tapsBegin[size_t(ox)];
            const uint8_t* firstPixel = firstRow + size_t(x_.first[size_t(ox)]) * 4;
            uint32_t sum[4] = {0, 0, 0, 0};
            for (int ty = 0; ty < rowTaps; ++ty) {
                const uint8_t* p = firstPixel + size_t(ty) * sourceRowBytes;
                for (int tx = 0; tx < columnTaps; ++tx, p += 4) {
                    const uint32_t w = rowWeights[ty] * columnWeights[tx];
                    sum[0] += p[0] * w;
                    sum[1] += p[1] * w;
                    sum[2] += p[2] * w;
                    sum[3] += p[3] * w;
                }
            }
            constexpr uint32_t kHalf = kOne * kOne / 2;
            constexpr int kShift = 20;
            for (int c = 0; c < 4; ++c)
                o[c] = uint8_t((sum[c] + kHalf) >> kShift);
        }
    }
    return box;
}

}  // namespace ui
