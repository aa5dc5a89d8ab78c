#pragma once

#include "graphics/Color.h"
#include "graphics/Geometry.h"

#include "foundation/Error.h"

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

namespace gfx {

class Bitmap;
using BitmapRef = std::shared_ptr<const Bitmap>;

// Largest bitmap this layer makes or decodes by default: 100 megapixels
// (400 MB at 4 bytes a pixel). Checked before any allocation, so a file whose
// header claims a giant size fails cleanly instead of exhausting memory.
inline constexpr uint64_t kMaxPixelCount = 100'000'000;
// The limit in force, settable for the whole process (kMaxPixelCount unless set).
uint64_t maxPixelCount();
void setMaxPixelCount(uint64_t pixels);

// The error domain of this layer's failures.
inline constexpr const char* kGraphicsErrorDomain = "KestrovaGraphicsErrorDomain";
enum GraphicsErrorCode : int64_t {
    InvalidSizeError = 1,  // zero, negative or above maxPixelCount()
    OutOfMemoryError = 2,  // the pixel buffer could not be allocated
    DecodeError = 3,       // the bytes are not a complete image of a known type
    EncodeError = 4,       // the encoder failed
    UnsupportedFormatError = 5,
    FileError = 6,  // reading or writing a file failed
};

// Checks a pixel size against the limit; the error names what was asked for
// ("JPEG: image too large: 100000 × 100000 ...").
fnd::Result<void> checkPixelSize(int64_t width, int64_t height, const char* what);

// Immutable pixels: the bitmap behind an image. 8 bits per component, 32 bits
// per pixel in one of the AlphaInfo layouts, device RGB, row 0 the top row.
// Shared freely between threads; a crop shares its parent's memory.
class Bitmap {
public:
    // Takes the pixels of a width x height bitmap with the given row length
    // (at least width * 4). Fails on an invalid size or a short buffer.
    static fnd::Result<BitmapRef> create(int width, int height, AlphaInfo layout, std::vector<uint8_t> pixels,
                                         size_t bytesPerRow = 0);
    // Copies the pixels.
    static fnd::Result<BitmapRef> copy(int width, int height, AlphaInfo layout, const uint8_t* pixels,
                                       size_t bytesPerRow);
    // Uses a caller's buffer without copying; `release` runs (once) when the
    // last user of the pixels is gone. The caller must not change the buffer
    // while the bitmap lives.
    static fnd::Result<BitmapRef> wrap(int width, int height, AlphaInfo layout, const uint8_t* pixels,
                                       size_t bytesPerRow, std::function<void()> release);

    int width() const { return width_; }
    int height() const { return height_; }
    size_t bytesPerRow() const { return bytesPerRow_; }
    AlphaInfo alphaInfo() const { return layout_; }
    static constexpr int bitsPerComponent() { return 8; }
    static constexpr int bitsPerPixel() { return 32; }
    const uint8_t* data() const { return pixels_.get(); }
    const uint8_t* row(int y) const { return pixels_.get() + size_t(y) * bytesPerRow_; }

    // True when every pixel has alpha 255 (always for the skip layouts; for
    // the alpha layouts this is computed once, on first request).
    bool isOpaque() const;

    // The part of the bitmap inside the rectangle (pixel coordinates, origin
    // at the top-left, as the platform's crop works on the bitmap's rows): the
    // rectangle is made integral and clipped to the bitmap; null when nothing
    // is left. Shares memory with this bitmap.
    BitmapRef cropped(const Rect& rect) const;

    // The pixels in another layout, rows packed (width * 4 bytes).
    std::vector<uint8_t> pixels(AlphaInfo layout) const;
    void copyPixels(uint8_t* dst, size_t dstBytesPerRow, AlphaInfo layout) const;

    // Byte-for-byte equal pixels in the same layout and size.
    bool samePixels(const Bitmap& other) const;

    Bitmap(int width, int height, AlphaInfo layout, std::shared_ptr<const uint8_t> pixels, size_t bytesPerRow);

private:
    int width_;
    int height_;
    AlphaInfo layout_;
    std::shared_ptr<const uint8_t> pixels_;
    size_t bytesPerRow_;
    mutable std::atomic<int> opaque_{-1};  // -1 not yet known; racing first readers store the same value
};

}  // namespace gfx
