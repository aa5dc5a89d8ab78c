#include "graphics/ImageContext.h"

#include "foundation/Log.h"

#include <cmath>
#include <vector>

namespace gfx {

namespace {

struct Entry {
    BitmapContextRef context;
    float scale;
    bool imageContext;
};

std::vector<Entry>& stack()
{
    thread_local std::vector<Entry> entries;
    return entries;
}

int pixelSide(Float points, float scale)
{
    const double v = double(points) * scale;
    const double r = std::round(v);
    // A product that is whole up to float noise is taken as is.
    return int(std::fabs(v - r) < 1e-3 ? r : std::ceil(v));
}

}  // namespace

bool beginImageContext(Size size, bool opaque, float scale)
{
    if (!(scale > 0))
        scale = 1;
    if (!(size.width > 0 && size.height > 0) || !std::isfinite(size.width) || !std::isfinite(size.height) ||
        double(size.width) * scale > 1e6 || double(size.height) * scale > 1e6) {
        fnd::log("image context not made: invalid size " + std::to_string(size.width) + " x " +
                 std::to_string(size.height));
        return false;
    }
    const int w = pixelSide(size.width, scale), h = pixelSide(size.height, scale);
    auto context = BitmapContext::create(w, h, opaque ? AlphaInfo::NoneSkipFirst : AlphaInfo::PremultipliedFirst);
    if (!context) {
        fnd::log("image context not made: " + context.error().localizedDescription());
        return false;
    }
    // Top-left origin, y down, `scale` pixels per unit.
    context.value()->setBaseCTM(AffineTransform{scale, 0, 0, -scale, 0, Float(h)});
    stack().push_back({context.value(), scale, true});
    return true;
}

BitmapContext* currentContext()
{
    auto& s = stack();
    return s.empty() ? nullptr : s.back().context.get();
}

ImageRef imageFromCurrentImageContext()
{
    auto& s = stack();
    if (s.empty() || !s.back().imageContext)
        return nullptr;
    return Image::make(s.back().context->makeImage(), s.back().scale, Orientation::Up);
}

void endImageContext()
{
    auto& s = stack();
    if (!s.empty() && s.back().imageContext)
        s.pop_back();
}

void pushContext(BitmapContextRef context)
{
    if (context)
        stack().push_back({std::move(context), 1, false});
}

void popContext()
{
    auto& s = stack();
    if (!s.empty() && !s.back().imageContext)
        s.pop_back();
}

}  // namespace gfx
