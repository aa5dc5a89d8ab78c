#pragma once

// Decoders for the older file types a user may drop into Documents (BMP and
// GIF); used by ImageCodec, not meant for other libraries.

#include "graphics/Bitmap.h"

#include "foundation/Error.h"

#include <cstdint>
#include <span>

namespace gfx {

// BMP: 1, 4, 8 (palette), 16, 24 and 32 bits per pixel, uncompressed or with
// bit-field masks, bottom-up or top-down. Run-length compressed files are
// reported as unsupported.
fnd::Result<BitmapRef> decodeBMP(std::span<const uint8_t> bytes, bool headerOnly, int* width, int* height);

// GIF: the first frame on the logical screen, transparent where the frame
// does not cover it or uses its transparent colour.
fnd::Result<BitmapRef> decodeGIF(std::span<const uint8_t> bytes, bool headerOnly, int* width, int* height);

}  // namespace gfx
