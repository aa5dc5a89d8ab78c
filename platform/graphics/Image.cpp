#include "graphics/Image.h"

#include "graphics/ImageContext.h"

#include "foundation/Bundle.h"
#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/Paths.h"

#include <algorithm>
#include <map>
#include <mutex>

namespace gfx {

Image::Image(BitmapRef bitmap, float scale, Orientation orientation)
    : bitmap_(std::move(bitmap)), scale_(scale > 0 ? scale : 1), orientation_(orientation)
{
}

ImageRef Image::make(BitmapRef bitmap, float scale, Orientation orientation)
{
    if (!bitmap)
        return nullptr;
    return std::make_shared<const Image>(std::move(bitmap), scale, orientation);
}

fnd::Result<ImageRef> Image::decode(std::span<const uint8_t> bytes, float scale)
{
    const DecodedImage decoded = FND_TRY(decodeImage(bytes));
    return make(decoded.bitmap, scale, decoded.orientation);
}

ImageRef Image::fromData(std::span<const uint8_t> bytes, float scale)
{
    auto image = decode(bytes, scale);
    if (!image) {
        fnd::log("image not decoded: " + image.error().localizedDescription());
        return nullptr;
    }
    return image.value();
}

namespace {
float scaleFromFileName(const std::string& path)
{
    return fnd::Paths::lastPathComponent(path).find("@2x") != std::string::npos ? 2.0f : 1.0f;
}
}  // namespace

fnd::Result<ImageRef> Image::decodeFile(const std::string& path)
{
    const DecodedImage decoded = FND_TRY(decodeImageFile(path));
    return make(decoded.bitmap, scaleFromFileName(path), decoded.orientation);
}

ImageRef Image::fromFile(const std::string& path)
{
    auto image = decodeFile(path);
    if (!image) {
        fnd::log("image not loaded: " + image.error().localizedDescription());
        return nullptr;
    }
    return image.value();
}

ImageRef Image::thumbnailFromFile(const std::string& path, int maxPixelSize)
{
    auto bytes = fnd::FileManager::readFile(path);
    if (!bytes) {
        fnd::log("thumbnail not loaded: " + bytes.error().localizedDescription());
        return nullptr;
    }
    auto decoded = decodeThumbnail(bytes.value(), maxPixelSize);
    if (!decoded) {
        fnd::log("thumbnail not decoded: " + path + ": " + decoded.error().localizedDescription());
        return nullptr;
    }
    return make(decoded->bitmap, 1, Orientation::Up);
}

// ---- named images ----------------------------------------------------------

namespace {

struct NamedCache {
    std::mutex lock;
    std::map<std::string, ImageRef, std::less<>> images;
};

NamedCache& namedCache()
{
    // Used until the process ends, never torn down; emptied when memory runs
    // short (images handed out stay valid: their users hold them).
    static NamedCache* cache = [] {
        auto* made = new NamedCache;
        fnd::NotificationCenter::defaultCenter().addObserver(fnd::kMemoryWarningNotification, nullptr,
                                                             [made](const fnd::Notification&) {
                                                                 std::lock_guard guard(made->lock);
                                                                 made->images.clear();
                                                             });
        return made;
    }();
    return *cache;
}

}  // namespace

void Image::clearNamedCache()
{
    NamedCache& c = namedCache();
    std::lock_guard guard(c.lock);
    c.images.clear();
}

ImageRef Image::named(std::string_view name)
{
    if (name.empty())
        return nullptr;
    NamedCache& c = namedCache();
    {
        std::lock_guard guard(c.lock);
        if (auto it = c.images.find(name); it != c.images.end())
            return it->second;
    }
    const fnd::Bundle& bundle = fnd::Bundle::main();
    std::optional<fnd::Bundle::ImageResource> resource;
    if (!fnd::Paths::pathExtension(name).empty()) {
        resource = bundle.pathForImageResource(name);
    } else {
        resource = bundle.pathForImageResource(name, "png");
        if (!resource)
            resource = bundle.pathForImageResource(name, "jpg");
    }
    if (!resource) {
        fnd::log("image resource not found: " + std::string(name));
        return nullptr;
    }
    auto decoded = decodeImageFile(resource->path);
    if (!decoded) {
        fnd::log("image resource not readable: " + decoded.error().localizedDescription());
        return nullptr;
    }
    ImageRef image = make(decoded->bitmap, float(resource->scale), decoded->orientation);
    std::lock_guard guard(c.lock);
    // Two threads may decode the same name at once; the first stored wins.
    return c.images.emplace(std::string(name), image).first->second;
}

// ---- geometry and drawing ---------------------------------------------------

Size Image::size() const
{
    const Float w = Float(bitmap_->width()) / scale_;
    const Float h = Float(bitmap_->height()) / scale_;
    return swapsAxes(orientation_) ? Size{h, w} : Size{w, h};
}

BitmapRef Image::uprightBitmap() const { return applyOrientation(bitmap_, orientation_); }

namespace {

// Stored bitmap pixels -> user space of a y-down context, so that the
// displayed picture fills rect.
AffineTransform orientedImageToUser(const Bitmap& bitmap, Orientation orientation, const Rect& rect)
{
    const AffineTransform inv = orientationUnitTransform(orientation).inverted();
    const double W = bitmap.width(), H = bitmap.height();
    const double rw = rect.size.width, rh = rect.size.height;
    return {Float(rw * inv.a / W),
            Float(rh * inv.b / W),
            Float(rw * inv.c / H),
            Float(rh * inv.d / H),
            Float(rect.origin.x + rw * inv.tx),
            Float(rect.origin.y + rh * inv.ty)};
}

}  // namespace

void Image::drawInContext(BitmapContext& context, const Rect& rect) const
{
    if (leftCapWidth_ > 0 || topCapHeight_ > 0) {
        drawStretched(context, rect);
        return;
    }
    context.drawBitmap(*bitmap_, orientedImageToUser(*bitmap_, orientation_, rect));
}

ImageRef Image::stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const
{
    auto stretchable = std::make_shared<Image>(bitmap_, scale_, orientation_);
    stretchable->leftCapWidth_ = std::max(leftCapWidth, 0);
    stretchable->topCapHeight_ = std::max(topCapHeight, 0);
    return stretchable;
}

namespace {

// One direction of a stretchable picture: the source's and the
// destination's three spans (start cap, middle, end cap), in points. Caps
// shrink evenly when the destination is shorter than both together.
struct StretchSpans {
    Float source[4];
    Float destination[4];
};

StretchSpans stretchSpans(Float sourceLength, int cap, Float origin, Float length)
{
    if (cap <= 0 || cap >= sourceLength)
        return {{0, 0, sourceLength, sourceLength}, {origin, origin, origin + length, origin + length}};
    const Float endCap = std::max<Float>(sourceLength - cap - 1, 0);
    const Float shrink = std::min<Float>(1, length / (cap + endCap));
    return {{0, Float(cap), Float(cap) + 1, sourceLength},
            {origin, origin + cap * shrink, origin + length - endCap * shrink, origin + length}};
}

}  // namespace

void Image::drawStretched(BitmapContext& context, const Rect& rect) const
{
    const ImageRef upright = make(uprightBitmap(), scale_, Orientation::Up);
    if (!upright)
        return;
    const Size points = size();
    const StretchSpans across = stretchSpans(points.width, leftCapWidth_, rect.origin.x, rect.size.width);
    const StretchSpans down = stretchSpans(points.height, topCapHeight_, rect.origin.y, rect.size.height);
    for (int row = 0; row < 3; ++row) {
        for (int column = 0; column < 3; ++column) {
            const Rect source(across.source[column] * scale_, down.source[row] * scale_,
                              (across.source[column + 1] - across.source[column]) * scale_,
                              (down.source[row + 1] - down.source[row]) * scale_);
            const Rect destination(across.destination[column], down.destination[row],
                                   across.destination[column + 1] - across.destination[column],
                                   down.destination[row + 1] - down.destination[row]);
            if (source.isEmpty() || destination.isEmpty())
                continue;
            if (const ImageRef part = upright->cropped(source))
                part->drawInContext(context, destination);
        }
    }
}

void Image::drawInRect(const Rect& rect, BlendMode mode, float alpha) const
{
    BitmapContext* context = currentContext();
    if (!context)
        return;
    context->saveGState();
    context->setBlendMode(mode);
    context->setAlpha(alpha);
    drawInContext(*context, rect);
    context->restoreGState();
}

void Image::drawAtPoint(Point p, BlendMode mode, float alpha) const { drawInRect(Rect(p, size()), mode, alpha); }

fnd::Result<fnd::Data> Image::jpegRepresentation(float quality) const
{
    BitmapRef upright = uprightBitmap();
    if (!upright)
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "JPEG: out of memory");
    return encodeJPEG(*upright, quality);
}

fnd::Result<fnd::Data> Image::pngRepresentation() const
{
    BitmapRef upright = uprightBitmap();
    if (!upright)
        return fnd::Error::make(kGraphicsErrorDomain, OutOfMemoryError, "PNG: out of memory");
    return encodePNG(*upright);
}

ImageRef Image::cropped(const Rect& pixelRect) const
{
    BitmapRef upright = uprightBitmap();
    if (!upright)
        return nullptr;
    return make(upright->cropped(pixelRect), scale_, Orientation::Up);
}

}  // namespace gfx
