#include "graphics/PixelConvert.h"

#include <bit>
#include <cstring>

namespace gfx {

static_assert(std::endian::native == std::endian::little,
              "the Cairo edge conversion assumes a little-endian machine (Cairo words are native-endian)");

namespace {

inline uint32_t load(const uint8_t* p)
{
    uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
inline void store(uint8_t* p, uint32_t v) { std::memcpy(p, &v, 4); }

// Swaps bytes 0 and 2 of a little-endian word: R,G,B,A <-> B,G,R,A in memory.
inline uint32_t swap02(uint32_t v) { return (v & 0xFF00FF00u) | ((v >> 16) & 0xFFu) | ((v & 0xFFu) << 16); }

template <class Fn>
void eachRow(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, int width, int height, Fn fn)
{
    for (int y = 0; y < height; ++y) {
        const uint8_t* s = src + size_t(y) * srcRowBytes;
        uint8_t* d = dst + size_t(y) * dstRowBytes;
        for (int x = 0; x < width; ++x)
            store(d + 4 * size_t(x), fn(load(s + 4 * size_t(x))));
    }
}

}  // namespace

void convertToCairo(const uint8_t* src, size_t srcRowBytes, AlphaInfo layout, uint8_t* dst, size_t dstRowBytes,
                    int width, int height)
{
    switch (layout) {
    case AlphaInfo::PremultipliedFirst:  // A,R,G,B bytes -> word A<<24|R<<16|G<<8|B
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height, [](uint32_t v) { return __builtin_bswap32(v); });
        break;
    case AlphaInfo::NoneSkipFirst:
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height,
                [](uint32_t v) { return __builtin_bswap32(v) | 0xFF000000u; });
        break;
    case AlphaInfo::PremultipliedLast:  // R,G,B,A bytes -> B,G,R,A bytes
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height, [](uint32_t v) { return swap02(v); });
        break;
    case AlphaInfo::NoneSkipLast:
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height, [](uint32_t v) { return swap02(v) | 0xFF000000u; });
        break;
    }
}

void convertFromCairo(const uint8_t* src, size_t srcRowBytes, uint8_t* dst, size_t dstRowBytes, AlphaInfo layout,
                      int width, int height)
{
    switch (layout) {
    case AlphaInfo::PremultipliedFirst:
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height, [](uint32_t v) { return __builtin_bswap32(v); });
        break;
    case AlphaInfo::NoneSkipFirst:
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height,
                [](uint32_t v) { return __builtin_bswap32(v) | 0xFFu; });
        break;
    case AlphaInfo::PremultipliedLast:
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height, [](uint32_t v) { return swap02(v); });
        break;
    case AlphaInfo::NoneSkipLast:
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height, [](uint32_t v) { return swap02(v) | 0xFF000000u; });
        break;
    }
}

void convertPixels(const uint8_t* src, size_t srcRowBytes, AlphaInfo srcLayout, uint8_t* dst, size_t dstRowBytes,
                   AlphaInfo dstLayout, int width, int height)
{
    const bool srcFirst = alphaFirst(srcLayout);
    const bool dstFirst = alphaFirst(dstLayout);
    const bool dstOpaque = !hasAlpha(dstLayout);
    // Alpha byte mask in the destination word, forced to 255 for skip layouts.
    const uint32_t force = dstOpaque ? (dstFirst ? 0xFFu : 0xFF000000u) : 0u;
    if (srcFirst == dstFirst) {
        if (!force && srcRowBytes == dstRowBytes && srcRowBytes == size_t(width) * 4) {
            std::memcpy(dst, src, size_t(height) * srcRowBytes);
            return;
        }
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height, [force](uint32_t v) { return v | force; });
    } else if (srcFirst) {
        // A,R,G,B -> R,G,B,A: a rotation of the little-endian word by 8 bits.
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height,
                [force](uint32_t v) { return std::rotr(v, 8) | force; });
    } else {
        eachRow(src, srcRowBytes, dst, dstRowBytes, width, height,
                [force](uint32_t v) { return std::rotl(v, 8) | force; });
    }
}

}  // namespace gfx
