#include "services/LibraryPick.h"

#include "services/PhotoLibrary.h"

#include "graphics/BitmapContext.h"

#include "foundation/Log.h"

namespace svc {

ImagePickerInfo libraryPickInfo(const std::string& libraryRoot, const std::string& picturePath)
{
    ImagePickerInfo info;
    info.referenceURL = fnd::URL::fileURLWithPath(picturePath);
    fnd::Result<std::string> inside = PhotoLibrary::resolvedPathInside(libraryRoot, picturePath);
    if (!inside) {
        fnd::log("photo library: " + inside.error().localizedDescription());
        return info;
    }
    info.originalImageFile = std::move(*inside);
    return info;
}

gfx::ImageRef brokenPictureMark()
{
    static const gfx::ImageRef mark = [] {
        constexpr int kSide = 64;
        auto context = gfx::BitmapContext::create(kSide, kSide, gfx::AlphaInfo::PremultipliedFirst);
        if (!context)
            return gfx::ImageRef();
        gfx::BitmapContext& c = **context;
        c.setFillColor(gfx::Color::gray(0.85f));
        c.fillRect(gfx::Rect(0, 0, kSide, kSide));
        c.setStrokeColor(gfx::Color::rgba(0.7f, 0.1f, 0.1f));
        c.setLineWidth(4);
        c.beginPath();
        c.moveTo(16, 16);
        c.addLineTo(48, 48);
        c.moveTo(48, 16);
        c.addLineTo(16, 48);
        c.strokePath();
        return gfx::Image::make(c.makeImage());
    }();
    return mark;
}

}  // namespace svc
