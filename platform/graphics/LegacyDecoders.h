#pragma once

// Decoders for the older file types a user may drop into Documents (BMP and
// GIF); used by ImageCodec, not meant for other libraries.

#include "graphics/Bitmap.h"

#include "foundation/Error.h"

#include <cstdint>
#include <span>
#include <string>

namespace gfx {

// BMP: 1, 4, 8 (palette), 16, 24 and 32 bits per pixel, uncompressed, with
// bit-field masks or run-length compressed (RLE8, RLE4), bottom-up or
// top-down, under the OS/2 and Windows headers (12, 40, 52, 56, 64, 108 or
// 124 bytes). A header that lies (an unknown size, pixel data said to start
// inside the headers, a palette that is missing or longer than the room
// before the pixel data) is refused, as are missing rows and run-length data
// that ends before the picture does. The pixels a run-length file skips (by a
// delta, an early end of line or of the bitmap) are the palette's first
// colour, as other readers show them: the picture stays opaque.
fnd::Result<BitmapRef> decodeBMP(std::span<const uint8_t> bytes, bool headerOnly, int* width, int* height);

// GIF: the first frame on the logical screen, transparent where the frame
// does not cover it or uses its transparent colour. The frame's data may end
// without its block terminator (and the file without its trailer) once every
// pixel is given; data that ends before that is refused.
fnd::Result<BitmapRef> decodeGIF(std::span<const uint8_t> bytes, bool headerOnly, int* width, int* height);

// What the two decoders share.
namespace legacy {

inline uint16_t le16(const uint8_t* p) { return uint16_t(p[0] | p[1] << 8); }
inline uint32_t le32(const uint8_t* p)
{
    return uint32_t(p[0]) | uint32_t(p[1]) << 8 | uint32_t(p[2]) << 16 | uint32_t(p[3]) << 24;
}
inline fnd::Error damaged(const std::string& what) { return fnd::Error::make(kGraphicsErrorDomain, DecodeError, what); }
inline fnd::Error unsupported(const std::string& what)
{
    return fnd::Error::make(kGraphicsErrorDomain, UnsupportedFormatError, what);
}

}  // namespace legacy

}  // namespace gfx
