#pragma once

#include "graphics/Bitmap.h"
#include "graphics/BitmapContext.h"
#include "graphics/Color.h"
#include "graphics/Geometry.h"
#include "graphics/ImageCodec.h"
#include "graphics/Orientation.h"

#include "foundation/Error.h"
#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace gfx {

class Image;
using ImageRef = std::shared_ptr<const Image>;

// An immutable picture: a bitmap, the scale of its pixels (pixels per point)
// and the orientation in which the bitmap is shown. The image stand-in of the
// platform; shared freely between threads.
//
// Factory functions that can fail come in two forms: one returning a
// Result with the reason, one returning a null ImageRef and logging the
// reason with fnd::log (the platform's "nil image").
class Image {
public:
    Image(BitmapRef bitmap, float scale, Orientation orientation);

    static ImageRef make(BitmapRef bitmap, float scale = 1, Orientation orientation = Orientation::Up);

    // Decoding (JPEG, PNG). A JPEG's EXIF orientation becomes the image's
    // orientation; the bitmap is kept as stored.
    static fnd::Result<ImageRef> decode(std::span<const uint8_t> bytes, float scale = 1);
    static ImageRef fromData(std::span<const uint8_t> bytes, float scale = 1);
    static fnd::Result<ImageRef> decodeFile(const std::string& path);
    // The scale comes from an "@2x" in the file name.
    static ImageRef fromFile(const std::string& path);
    // A reduced decode, upright, longer side at most maxPixelSize (see decodeThumbnail).
    static ImageRef thumbnailFromFile(const std::string& path, int maxPixelSize);

    // A bundle resource by name (fnd::Bundle's image look-up, with its "@2x"
    // and "_ipad" variants at the screen scale of 1), kept in a process-wide
    // cache so each is decoded once. A name with an extension is looked up as
    // it is; a bare name tries "png", then "jpg". Null (logged) when missing
    // or unreadable; a failure is not cached, so a resource added later is found.
    // The cache empties itself on the application's memory warning.
    static ImageRef named(std::string_view name);
    static void clearNamedCache();

    const BitmapRef& bitmap() const { return bitmap_; }
    float scale() const { return scale_; }
    Orientation orientation() const { return orientation_; }
    // In points, with the orientation applied (width and height swapped for
    // the quarter turns).
    Size size() const;
    int pixelWidth() const { return bitmap_->width(); }
    int pixelHeight() const { return bitmap_->height(); }

    // The bitmap turned by the orientation (the bitmap itself when Up).
    BitmapRef uprightBitmap() const;

    // Draws the picture upright filling rect of the current image context
    // (whose user space has y down), or of the given context.
    void drawInRect(const Rect& rect, BlendMode mode = BlendMode::Normal, float alpha = 1) const;
    void drawAtPoint(Point p, BlendMode mode = BlendMode::Normal, float alpha = 1) const;
    void drawInContext(BitmapContext& context, const Rect& rect) const;

    // JPEG at quality 0..1 / PNG of the upright pixels. The bytes carry no
    // orientation: they show upright as they are.
    fnd::Result<fnd::Data> jpegRepresentation(float quality) const;
    fnd::Result<fnd::Data> pngRepresentation() const;

    // The part of the upright picture inside rect (in pixels of the upright
    // bitmap, origin top-left); null when the rect misses it.
    ImageRef cropped(const Rect& pixelRect) const;

    // The same picture stretched by its middle when drawn larger (a button's
    // background): the left `leftCapWidth` and top `topCapHeight` points and
    // as many on the far side less one are drawn unscaled, the one point
    // between them stretches. A cap of 0 stretches that direction whole.
    ImageRef stretchableImageWithLeftCapWidth(int leftCapWidth, int topCapHeight) const;
    int leftCapWidth() const { return leftCapWidth_; }
    int topCapHeight() const { return topCapHeight_; }

private:
    void drawStretched(BitmapContext& context, const Rect& rect) const;

    BitmapRef bitmap_;
    float scale_;
    Orientation orientation_;
    int leftCapWidth_ = 0;
    int topCapHeight_ = 0;
};

}  // namespace gfx
