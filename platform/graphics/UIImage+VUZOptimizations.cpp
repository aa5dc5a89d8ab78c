#include "graphics/UIImage+VUZOptimizations.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "graphics/BitmapContext.h"
#include "graphics/ImageCodec.h"
#include "graphics/ImageMetadata.h"
#include "graphics/Orientation.h"

#include <cmath>

namespace {

int wholePixels(float v)
{
    if (!(v >= 1.0f))
        return 1;
    return v >= float(gfx::kMaxPixelCount) ? int(gfx::kMaxPixelCount) : int(v);
}

// A copy of the bitmap in the engine's layout, drawn to width x height.
gfx::BitmapRef redraw(const gfx::Bitmap& bitmap, int width, int height)
{
    auto context = gfx::BitmapContext::create(width, height, gfx::AlphaInfo::PremultipliedFirst);
    if (!context) {
        fnd::log("image redraw failed: " + context.error().localizedDescription());
        return nullptr;
    }
    context.value()->drawImage(gfx::Rect(0, 0, float(width), float(height)), bitmap);
    return context.value()->makeImage();
}

fnd::Result<fnd::Data> encode(const gfx::Bitmap& bitmap, std::string_view type, const fnd::Value& options)
{
    switch (gfx::imageTypeFromIdentifier(type)) {
    case gfx::ImageType::JPEG: {
        float quality = kUIImageVUZDefaultJPEGQuality;
        if (options.isDictionary())
            if (const fnd::Value* q = options.find(kCGImageDestinationLossyCompressionQuality); q && q->isNumber())
                quality = std::isfinite(q->floatValue()) ? std::fmin(1.0f, std::fmax(0.0f, q->floatValue())) : quality;
        auto jpeg = gfx::encodeJPEG(bitmap, quality);
        if (!jpeg || !options.isDictionary())
            return jpeg;
        return gfx::ImageMetadata::write(jpeg.value(), options);
    }
    case gfx::ImageType::PNG: return gfx::encodePNG(bitmap);
    default:
        return fnd::Error::make(gfx::kGraphicsErrorDomain, gfx::UnsupportedFormatError,
                                "no image writer for type " + std::string(type));
    }
}

}  // namespace

gfx::Size UIImageVUZOptimizations::scaledSize(int W, int H, float height, float width)
{
    if (width >= float(W) && height >= float(H))
        return {float(W), float(H)};
    const float aspect = float(W) / float(H);
    if (aspect > 1.0f)
        return {width, width / aspect};
    return {height * aspect, height};
}

gfx::ImageRef UIImageVUZOptimizations::scaleAndRotateImage(const gfx::ImageRef& image, float height, float width)
{
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0)
        return nullptr;
    const gfx::Size size = scaledSize(image->pixelWidth(), image->pixelHeight(), height, width);
    const bool swap = gfx::swapsAxes(image->orientation());
    const int outW = wholePixels(swap ? size.height : size.width);
    const int outH = wholePixels(swap ? size.width : size.height);
    const gfx::BitmapRef upright = gfx::applyOrientation(image->bitmap(), image->orientation());
    if (!upright)
        return nullptr;
    gfx::BitmapRef result = redraw(*upright, outW, outH);
    if (!result)
        return nullptr;
    return gfx::Image::make(result, 1, gfx::Orientation::Up);
}

gfx::ImageRef UIImageVUZOptimizations::optimize_image(const gfx::ImageRef& image)
{
    if (!image)
        return nullptr;
    gfx::BitmapRef copy = redraw(*image->bitmap(), image->pixelWidth(), image->pixelHeight());
    if (!copy)
        return nullptr;
    return gfx::Image::make(copy, 1, gfx::Orientation::Up);
}

bool UIImageVUZOptimizations::writeCGImage(const gfx::BitmapRef& image, fnd::Data& data, std::string_view type,
                                           const fnd::Value& options)
{
    if (!image)
        return false;
    auto bytes = encode(*image, type, options);
    if (!bytes) {
        fnd::log("image not written: " + bytes.error().localizedDescription());
        return false;
    }
    data = std::move(bytes.value());
    return true;
}

bool UIImageVUZOptimizations::writeCGImage(const gfx::BitmapRef& image, const std::string& path, std::string_view type,
                                           const fnd::Value& options)
{
    fnd::Data bytes;
    if (!writeCGImage(image, bytes, type, options))
        return false;
    auto written = fnd::FileManager::writeFileAtomically(path, bytes);
    if (!written) {
        fnd::log("image not written: " + written.error().localizedDescription());
        return false;
    }
    return true;
}

gfx::BitmapRef UIImageVUZOptimizations::newCGImageFromURL(const std::string& path, fnd::Value* properties)
{
    auto bytes = fnd::FileManager::readFile(path);
    if (!bytes)
        return nullptr;
    auto decoded = gfx::decodeImage(bytes.value());
    if (!decoded) {
        fnd::log("image not read: " + path + ": " + decoded.error().localizedDescription());
        return nullptr;
    }
    if (properties) {
        *properties = fnd::Value::dictionary();
        if (decoded->type == gfx::ImageType::JPEG)
            if (auto read = gfx::ImageMetadata::read(bytes.value()))
                *properties = read.value();
    }
    return decoded->bitmap;
}

gfx::ImageRef UIImageVUZOptimizations::subimage_of_image(const gfx::ImageRef& image, const gfx::Rect& rect)
{
    if (!image)
        return nullptr;
    gfx::BitmapRef part = image->bitmap()->cropped(rect);
    return part ? gfx::Image::make(part, 1, gfx::Orientation::Up) : nullptr;
}

gfx::ImageRef UIImageVUZOptimizations::rotate_image(const gfx::ImageRef& image, gfx::Orientation /*orientation*/)
{
    if (!image || image->pixelWidth() <= 0 || image->pixelHeight() <= 0)
        return nullptr;
    const int w = image->pixelWidth(), h = image->pixelHeight();
    auto context = gfx::BitmapContext::create(w, h, gfx::AlphaInfo::PremultipliedFirst);
    if (!context) {
        fnd::log("image rotation failed: " + context.error().localizedDescription());
        return nullptr;
    }
    gfx::BitmapContext& c = *context.value();
    // The context's y axis points up: a clockwise turn on screen is a
    // negative angle there.
    c.translateCTM(float(w) / 2, float(h) / 2);
    c.rotateCTM(float(-M_PI / 2));
    c.translateCTM(-float(w) / 2, -float(h) / 2);
    c.drawImage(gfx::Rect(0, 0, float(w), float(h)), *image->bitmap());
    gfx::BitmapRef turned = c.makeImage();
    return turned ? gfx::Image::make(turned, 1, gfx::Orientation::Up) : nullptr;
}

gfx::ImageRef UIImageVUZOptimizations::rotate_image(const gfx::ImageRef& image, float /*angle*/)
{
    return rotate_image(image, gfx::Orientation::Right);
}
