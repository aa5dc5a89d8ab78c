#include "graphics/Orientation.h"

#include <cstring>
#include <new>

namespace gfx {

std::optional<Orientation> orientationFromExif(int value)
{
    switch (value) {
    case 1: return Orientation::Up;
    case 2: return Orientation::UpMirrored;
    case 3: return Orientation::Down;
    case 4: return Orientation::DownMirrored;
    case 5: return Orientation::LeftMirrored;
    case 6: return Orientation::Right;
    case 7: return Orientation::RightMirrored;
    case 8: return Orientation::Left;
    default: return std::nullopt;
    }
}

int exifFromOrientation(Orientation orientation)
{
    switch (orientation) {
    case Orientation::Up: return 1;
    case Orientation::UpMirrored: return 2;
    case Orientation::Down: return 3;
    case Orientation::DownMirrored: return 4;
    case Orientation::LeftMirrored: return 5;
    case Orientation::Right: return 6;
    case Orientation::RightMirrored: return 7;
    case Orientation::Left: return 8;
    }
    return 1;
}

namespace {

// Where displayed pixel (x, y) of a displayed image dw x dh comes from in the
// stored W x H bitmap.
struct SourceOf {
    Orientation o;
    int W, H;
    void operator()(int x, int y, int& sx, int& sy) const
    {
        switch (o) {
        case Orientation::Up:
            sx = x;
            sy = y;
            break;
        case Orientation::Down:
            sx = W - 1 - x;
            sy = H - 1 - y;
            break;
        case Orientation::UpMirrored:
            sx = W - 1 - x;
            sy = y;
            break;
        case Orientation::DownMirrored:
            sx = x;
            sy = H - 1 - y;
            break;
        case Orientation::Right:
            sx = y;
            sy = H - 1 - x;
            break;  // turn a quarter clockwise
        case Orientation::Left:
            sx = W - 1 - y;
            sy = x;
            break;  // turn a quarter anticlockwise
        case Orientation::LeftMirrored:
            sx = y;
            sy = x;
            break;  // transpose
        case Orientation::RightMirrored:
            sx = W - 1 - y;
            sy = H - 1 - x;
            break;  // transverse
        }
    }
};

}  // namespace

BitmapRef applyOrientation(const BitmapRef& bitmap, Orientation orientation)
{
    if (!bitmap || orientation == Orientation::Up)
        return bitmap;
    const int W = bitmap->width(), H = bitmap->height();
    const int dw = swapsAxes(orientation) ? H : W;
    const int dh = swapsAxes(orientation) ? W : H;
    std::vector<uint8_t> out;
    try {
        out.resize(size_t(dw) * 4 * size_t(dh));
    } catch (const std::bad_alloc&) {
        return nullptr;
    }
    const SourceOf source{orientation, W, H};
    for (int y = 0; y < dh; ++y) {
        uint8_t* d = out.data() + size_t(y) * size_t(dw) * 4;
        for (int x = 0; x < dw; ++x) {
            int sx = 0, sy = 0;
            source(x, y, sx, sy);
            std::memcpy(d + size_t(x) * 4, bitmap->row(sy) + size_t(sx) * 4, 4);
        }
    }
    auto result = Bitmap::create(dw, dh, bitmap->alphaInfo(), std::move(out));
    return result ? result.value() : nullptr;
}

AffineTransform orientationUnitTransform(Orientation orientation)
{
    // Rows: u' = a u + c v + tx, v' = b u + d v + ty, mapping displayed unit
    // coordinates to stored ones; the same mapping as SourceOf, continuous.
    switch (orientation) {
    case Orientation::Up: return {1, 0, 0, 1, 0, 0};
    case Orientation::Down: return {-1, 0, 0, -1, 1, 1};
    case Orientation::UpMirrored: return {-1, 0, 0, 1, 1, 0};
    case Orientation::DownMirrored: return {1, 0, 0, -1, 0, 1};
    case Orientation::Right: return {0, -1, 1, 0, 0, 1};        // u' = v, v' = 1 - u
    case Orientation::Left: return {0, 1, -1, 0, 1, 0};         // u' = 1 - v, v' = u
    case Orientation::LeftMirrored: return {0, 1, 1, 0, 0, 0};  // u' = v, v' = u
    case Orientation::RightMirrored: return {0, -1, -1, 0, 1, 1};
    }
    return {};
}

}  // namespace gfx
