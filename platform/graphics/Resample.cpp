#include "graphics/Resample.h"

#include <algorithm>
#include <cmath>
#include <new>
#include <vector>

namespace gfx {

namespace {

struct Tap {
    int index;
    float weight;
};

// For each output index the source taps and weights (summing to 1).
std::vector<std::vector<Tap>> weights(int src, int dst)
{
    std::vector<std::vector<Tap>> out(static_cast<size_t>(dst));
    const double scale = double(src) / dst;
    for (int i = 0; i < dst; ++i) {
        auto& taps = out[size_t(i)];
        if (scale > 1) {
            const double x0 = i * scale, x1 = (i + 1) * scale;
            for (int s = int(std::floor(x0)); s < int(std::ceil(x1)) && s < src; ++s) {
                const double covered = std::min<double>(x1, s + 1) - std::max<double>(x0, s);
                if (covered > 0)
                    taps.push_back({s, float(covered / scale)});
            }
        } else {
            const double centre = std::clamp((i + 0.5) * scale - 0.5, 0.0, double(src - 1));
            const int s0 = int(std::floor(centre));
            const int s1 = std::min(s0 + 1, src - 1);
            const float f = float(centre - s0);
            taps.push_back({s0, 1 - f});
            if (f > 0)
                taps.push_back({s1, f});
        }
    }
    return out;
}

}  // namespace

BitmapRef resampleArea(const Bitmap& source, int width, int height)
{
    if (!checkPixelSize(width, height, "resample"))
        return nullptr;
    const int sw = source.width(), sh = source.height();
    try {
        const auto wx = weights(sw, width);
        const auto wy = weights(sh, height);
        // Horizontal pass into floats, then vertical pass into bytes.
        std::vector<float> mid(size_t(width) * 4 * size_t(sh));
        for (int y = 0; y < sh; ++y) {
            const uint8_t* row = source.row(y);
            float* m = mid.data() + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width; ++x) {
                float acc[4] = {0, 0, 0, 0};
                for (const Tap& t : wx[size_t(x)]) {
                    const uint8_t* p = row + size_t(t.index) * 4;
                    for (int c = 0; c < 4; ++c)
                        acc[c] += p[c] * t.weight;
                }
                for (int c = 0; c < 4; ++c)
                    m[size_t(x) * 4 + size_t(c)] = acc[c];
            }
        }
        std::vector<uint8_t> out(size_t(width) * 4 * size_t(height));
        for (int y = 0; y < height; ++y) {
            uint8_t* d = out.data() + size_t(y) * size_t(width) * 4;
            for (int x = 0; x < width * 4; ++x) {
                float acc = 0;
                for (const Tap& t : wy[size_t(y)])
                    acc += mid[size_t(t.index) * size_t(width) * 4 + size_t(x)] * t.weight;
                d[x] = uint8_t(std::clamp(int(acc + 0.5f), 0, 255));
            }
        }
        // Premultiplied colour can never exceed alpha; rounding must not break that.
        if (hasAlpha(source.alphaInfo())) {
            const size_t a = alphaFirst(source.alphaInfo()) ? 0 : 3;
            const size_t c0 = a == 0 ? 1 : 0;
            for (size_t i = 0; i < out.size(); i += 4)
                for (size_t c = c0; c < c0 + 3; ++c)
                    out[i + c] = std::min(out[i + c], out[i + a]);
        } else {
            const size_t x = alphaFirst(source.alphaInfo()) ? 0 : 3;
            for (size_t i = 0; i < out.size(); i += 4)
                out[i + x] = 255;
        }
        auto bitmap = Bitmap::create(width, height, source.alphaInfo(), std::move(out));
        return bitmap ? bitmap.value() : nullptr;
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
}

}  // namespace gfx
