#include "services/VideoFrame.h"

#include "graphics/ImageCodec.h"

#include <algorithm>
#include <linux/videodev2.h>
#include <vector>

namespace svc {

namespace {

uint8_t clampByte(int value) { return uint8_t(std::clamp(value, 0, 255)); }

fnd::Error frameError(std::string description)
{
    return fnd::Error::make(gfx::kGraphicsErrorDomain, gfx::DecodeError, "camera frame: " + std::move(description));
}

fnd::Result<gfx::BitmapRef> convertYUYV(std::span<const uint8_t> bytes, int width, int height, size_t bytesPerLine)
{
    if (auto size = gfx::checkPixelSize(width, height, "camera frame"); !size)
        return size.error();
    if (width % 2 != 0 || bytesPerLine < size_t(width) * 2 || bytes.size() < bytesPerLine * size_t(height))
        return frameError("a YUYV frame of " + std::to_string(bytes.size()) + " bytes is short for " +
                          std::to_string(width) + " x " + std::to_string(height));
    std::vector<uint8_t> pixels(size_t(width) * size_t(height) * 4);
    uint8_t* out = pixels.data();
    for (int y = 0; y < height; ++y) {
        const uint8_t* in = bytes.data() + size_t(y) * bytesPerLine;
        for (int x = 0; x < width; x += 2, in += 4) {
            const int d = in[1] - 128;
            const int e = in[3] - 128;
            for (int luma : {in[0], in[2]}) {
                const int c = 298 * (luma - 16) + 128;
                *out++ = 255;
                *out++ = clampByte((c + 409 * e) >> 8);
                *out++ = clampByte((c - 100 * d - 208 * e) >> 8);
                *out++ = clampByte((c + 516 * d) >> 8);
            }
        }
    }
    return gfx::Bitmap::create(width, height, gfx::AlphaInfo::NoneSkipFirst, std::move(pixels));
}

}  // namespace

fnd::Result<gfx::BitmapRef> decodeVideoFrame(uint32_t pixelFormat, std::span<const uint8_t> bytes, int width,
                                             int height, size_t bytesPerLine)
{
    switch (pixelFormat) {
    case V4L2_PIX_FMT_MJPEG:
    case V4L2_PIX_FMT_JPEG: {
        fnd::Result<gfx::DecodedImage> decoded = gfx::decodeImage(bytes);
        if (!decoded)
            return decoded.error();
        return decoded->bitmap;
    }
    case V4L2_PIX_FMT_YUYV: return convertYUYV(bytes, width, height, bytesPerLine);
    default: return frameError("unsupported pixel format");
    }
}

}  // namespace svc
