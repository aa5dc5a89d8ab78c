#pragma once

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include "graphics/Bitmap.h"
#include "graphics/ImageCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace filelist_test {

// A width x height picture whose middle square (side = the shorter side) is
// `middle` and whose two side bands are `side`, as 0xRRGGBB.
inline gfx::BitmapRef bandedBitmap(int width, int height, uint32_t middle, uint32_t side)
{
    const int square = std::min(width, height);
    const int left = (width - square) / 2, top = (height - square) / 2;
    std::vector<uint8_t> pixels(size_t(width) * height * 4);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x) {
            bool inside = x >= left && x < left + square && y >= top && y < top + square;
            uint32_t c = inside ? middle : side;
            uint8_t* p = &pixels[(size_t(y) * width + x) * 4];
            p[0] = 255, p[1] = uint8_t(c >> 16), p[2] = uint8_t(c >> 8), p[3] = uint8_t(c);
        }
    return *gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipFirst, std::move(pixels));
}

inline std::string documentsPath(const std::string& name)
{
    fnd::FileManager::createDirectory(fnd::Paths::documentsDirectory());
    return fnd::Paths::appendingPathComponent(fnd::Paths::documentsDirectory(), name);
}

inline void writeJPEG(const std::string& path, int width, int height, uint32_t middle = 0x2060c0,
                      uint32_t side = 0xe0e020)
{
    auto jpeg = gfx::encodeJPEG(*bandedBitmap(width, height, middle, side), 0.95f);
    ASSERT_TRUE(jpeg);
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(path, std::span<const uint8_t>(*jpeg)));
}

// The colour of a pixel as 0xAARRGGBB (premultiplied, as stored).
inline uint32_t argbAt(const gfx::Bitmap& bitmap, int x, int y)
{
    auto pixels = bitmap.pixels(gfx::AlphaInfo::PremultipliedFirst);
    const uint8_t* p = &pixels[(size_t(y) * bitmap.width() + x) * 4];
    return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}

// Colours within a small tolerance per channel (JPEG and resampling).
inline bool nearColour(uint32_t argb, uint32_t expected, int tolerance = 12)
{
    for (int shift : {0, 8, 16, 24})
        if (std::abs(int((argb >> shift) & 0xff) - int((expected >> shift) & 0xff)) > tolerance)
            return false;
    return true;
}

}  // namespace filelist_test
