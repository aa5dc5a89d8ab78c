#include "graphics/Bitmap.h"

#include "graphics/PixelConvert.h"

#include <algorithm>
#include <cstring>
#include <new>
#include <string>

namespace gfx {

namespace {
std::atomic<uint64_t> maxPixelCount_{kMaxPixelCount};
}

uint64_t maxPixelCount() { return maxPixelCount_.load(std::memory_order_relaxed); }

void setMaxPixelCount(uint64_t pixels) { maxPixelCount_.store(pixels, std::memory_order_relaxed); }

fnd::Result<void> checkPixelSize(int64_t width, int64_t height, const char* what)
{
    if (width <= 0 || height <= 0)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError,
                                std::string(what) + ": invalid size " + std::to_string(width) + " x " +
                                    std::to_string(height));
    if (const uint64_t limit = maxPixelCount(); uint64_t(width) * uint64_t(height) > limit)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError,
                                std::string(what) + ": image too large: " + std::to_string(width) + " \u00d7 " +
                                    std::to_string(height) + " (the limit is " + std::to_string(limit) + " pixels)");
    return {};
}

Bitmap::Bitmap(int width, int height, AlphaInfo layout, std::shared_ptr<const uint8_t> pixels, size_t bytesPerRow)
    : width_(width), height_(height), layout_(layout), pixels_(std::move(pixels)), bytesPerRow_(bytesPerRow)
{
    if (!hasAlpha(layout))
        opaque_ = 1;
}

fnd::Result<BitmapRef> Bitmap::create(int width, int height, AlphaInfo layout, std::vector<uint8_t> pixels,
                                      size_t bytesPerRow)
{
    FND_TRY(checkPixelSize(width, height, "bitmap"));
    if (bytesPerRow == 0)
        bytesPerRow = size_t(width) * 4;
    if (bytesPerRow < size_t(width) * 4 || pixels.size() < bytesPerRow * size_t(height - 1) + size_t(width) * 4)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError, "bitmap: pixel buffer too short");
    auto owner = std::make_shared<std::vector<uint8_t>>(std::move(pixels));
    std::shared_ptr<const uint8_t> data(owner, owner->data());
    return BitmapRef(std::make_shared<Bitmap>(width, height, layout, std::move(data), bytesPerRow));
}

fnd::Result<BitmapRef> Bitmap::copy(int width, int height, AlphaInfo layout, const uint8_t* pixels, size_t bytesPerRow)
{
    FND_TRY(checkPixelSize(width, height, "bitmap"));
    if (!pixels || bytesPerRow < size_t(width) * 4)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError, "bitmap: no pixels or short rows");
    std::vector<uint8_t> packed;
    try {
        packed.resize(size_t(width) * 4 * size_t(height));
    } catch (const std::bad_alloc&) {
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "bitmap: out of memory");
    }
    // A copy in the same layout keeps the bytes (a skip byte is forced to 255).
    convertPixels(pixels, bytesPerRow, layout, packed.data(), size_t(width) * 4, layout, width, height);
    return create(width, height, layout, std::move(packed));
}

fnd::Result<BitmapRef> Bitmap::wrap(int width, int height, AlphaInfo layout, const uint8_t* pixels, size_t bytesPerRow,
                                    std::function<void()> release)
{
    FND_TRY(checkPixelSize(width, height, "bitmap"));
    if (!pixels || bytesPerRow < size_t(width) * 4)
        return fnd::Error::make(kGraphicsErrorDomain, InvalidSizeError, "bitmap: no pixels or short rows");
    std::shared_ptr<const uint8_t> data(pixels, [release = std::move(release)](const uint8_t*) {
        if (release)
            release();
    });
    return BitmapRef(std::make_shared<Bitmap>(width, height, layout, std::move(data), bytesPerRow));
}

bool Bitmap::isOpaque() const
{
    int known = opaque_.load(std::memory_order_relaxed);
    if (known >= 0)
        return known == 1;
    const size_t alphaOffset = layout_ == AlphaInfo::PremultipliedFirst ? 0 : 3;
    bool opaque = true;
    for (int y = 0; y < height_ && opaque; ++y) {
        const uint8_t* p = row(y) + alphaOffset;
        uint8_t all = 0xFF;
        for (int x = 0; x < width_; ++x)
            all &= p[4 * size_t(x)];
        opaque = all == 0xFF;
    }
    opaque_.store(opaque ? 1 : 0, std::memory_order_relaxed);
    return opaque;
}

BitmapRef Bitmap::cropped(const Rect& rect) const
{
    const Rect r = rect.integral().intersection(Rect(0, 0, Float(width_), Float(height_)));
    if (r.isEmpty())
        return nullptr;
    const int x0 = int(r.minX()), y0 = int(r.minY());
    const int w = int(r.width()), h = int(r.height());
    std::shared_ptr<const uint8_t> data(pixels_, pixels_.get() + size_t(y0) * bytesPerRow_ + size_t(x0) * 4);
    auto out = std::make_shared<Bitmap>(w, h, layout_, std::move(data), bytesPerRow_);
    if (opaque_.load(std::memory_order_relaxed) == 1)
        out->opaque_ = 1;
    return out;
}

std::vector<uint8_t> Bitmap::pixels(AlphaInfo layout) const
{
    std::vector<uint8_t> out(size_t(width_) * 4 * size_t(height_));
    copyPixels(out.data(), size_t(width_) * 4, layout);
    return out;
}

void Bitmap::copyPixels(uint8_t* dst, size_t dstBytesPerRow, AlphaInfo layout) const
{
    convertPixels(data(), bytesPerRow_, layout_, dst, dstBytesPerRow, layout, width_, height_);
}

bool Bitmap::samePixels(const Bitmap& other) const
{
    if (width_ != other.width_ || height_ != other.height_ || layout_ != other.layout_)
        return false;
    for (int y = 0; y < height_; ++y)
        if (std::memcmp(row(y), other.row(y), size_t(width_) * 4) != 0)
            return false;
    return true;
}

}  // namespace gfx
