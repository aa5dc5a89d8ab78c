#pragma once

#include "graphics/ImageCodec.h"
#include "graphics/Resample.h"

// The photograph the picture benchmarks share: Debian's mate-backgrounds
// "Wood" (2560 x 1920), reduced by area averaging to the size a benchmark
// works at. Null when the package is not installed (the benchmark then
// skips).
inline constexpr const char* kWoodPicturePath = "/usr/share/backgrounds/mate/nature/Wood.jpg";

inline gfx::ImageRef woodPicture(int width, int height)
{
    auto decoded = gfx::decodeImageFile(kWoodPicturePath);
    if (!decoded.ok())
        return nullptr;
    return gfx::Image::make(gfx::resampleArea(*decoded.value().bitmap, width, height));
}
