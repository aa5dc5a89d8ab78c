#pragma once

// The photograph several benchmarks work on: Debian's mate-backgrounds
// "Wood" (2560 x 1920), area-resampled to the benchmark's working size.

#include "graphics/Image.h"
#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

namespace bench_pictures {

inline constexpr const char* kWoodPath = "/usr/share/backgrounds/mate/nature/Wood.jpg";

// Wood at width x height; null when the file is missing (the benchmarks then skip).
inline gfx::ImageRef wood(int width, int height)
{
    auto decoded = gfx::decodeImageFile(kWoodPath);
    if (!decoded.ok())
        return nullptr;
    return gfx::Image::make(gfx::resampleArea(*decoded.value().bitmap, width, height));
}

}  // namespace bench_pictures
