#pragma once

#include "graphics/Bitmap.h"

#include "foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <span>

namespace svc {

// One captured frame as a bitmap. MJPEG frames go through the JPEG decoder,
// which takes a webcam's frames without Huffman tables as they are (the
// standard tables apply). YUYV frames (4:2:2, two pixels in Y0 U Y1 V) are
// converted with the BT.601 studio-range matrix webcams use. A frame shorter
// than its format says is an error, never read past its end.
fnd::Result<gfx::BitmapRef> decodeVideoFrame(uint32_t pixelFormat, std::span<const uint8_t> bytes, int width,
                                             int height, size_t bytesPerLine);

}  // namespace svc
