#pragma once

#include "GLPaintingViewController/Shared/RawMaskLayout.h"

#include "graphics/Geometry.h"
#include "graphics/Image.h"
#include "graphics/Text.h"

#include "foundation/Error.h"

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// Pixels laid out as a texture takes them: `width` x `height` (powers of two),
// rows from the top of the picture down, the picture in the top-left
// `contentSize`, the rest zero. Also the memory layout of the mask files.
struct TexturePixels {
    std::vector<uint8_t> bytes;
    int format = 0;  // a Texture2DPixelFormat
    unsigned width = 0, height = 0;
    gfx::Size contentSize;
};

// The image's picture: RGBA8888 premultiplied when it has alpha, else
// RGB565; sides rounded up to powers of two, and while either exceeds 2048
// both halve with the picture drawn at half scale. With alphaValue, every
// byte of the drawn pixels is multiplied by it (truncated) before packing.
fnd::Result<TexturePixels> texturePixelsFromImage(const gfx::Image& image,
                                                  std::optional<float> alphaValue = std::nullopt);

// The string in white (the alpha byte kept) over zero, word-wrapped with the
// alignment from the top-left; A8 with the dimensions as content size.
fnd::Result<TexturePixels> texturePixelsFromString(std::string_view string, gfx::Size dimensions,
                                                   gfx::TextAlignment alignment, const std::string& fontName,
                                                   gfx::Float fontSize);
