#include "PromoboardSDK/views/PMSDKDraw.h"

#include "foundation/Log.h"

#include "graphics/ImageContext.h"
#include "graphics/Text.h"

#include <iconv.h>

#include <cerrno>

namespace {

// Mac Roman bytes as UTF-8 (every byte is a character there); nullopt when
// the system's converter is missing.
std::optional<std::string> utf8FromMacRoman(std::string_view text)
{
    iconv_t converter = iconv_open("UTF-8", "MACINTOSH");
    if (converter == iconv_t(-1)) {
        fnd::log("PMSDKDraw: no Mac Roman converter (errno " + std::to_string(errno) + "), text not drawn");
        return std::nullopt;
    }
    // A Mac Roman character takes at most three UTF-8 bytes.
    std::string out(text.size() * 3, '\0');
    char* in = const_cast<char*>(text.data());
    size_t inLeft = text.size();
    char* to = out.data();
    size_t outLeft = out.size();
    const size_t converted = iconv(converter, &in, &inLeft, &to, &outLeft);
    iconv_close(converter);
    if (converted == size_t(-1))
        return std::nullopt;
    out.resize(out.size() - outLeft);
    return out;
}

}  // namespace

void PMSDKDraw::drawRectangleWithRect(const ui::Rect& rect, double red, double green, double blue, double alpha)
{
    const ui::Color fill = ui::Color::rgba(float(red), float(green), float(blue), float(alpha));
    drawRect(rect, &fill, 0);
}

void PMSDKDraw::drawRect(const ui::Rect& rect, const ui::Color* fill, ui::Float radius)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!fill || !context)
        return;
    context->saveGState();
    context->setFillColor(*fill);
    if (radius == 0) {
        context->fillRect(rect);
    } else {
        addRoundedRectToPath(*context, rect, radius);
        context->fillPath();
    }
    context->restoreGState();
}

void PMSDKDraw::addRoundedRectToPath(gfx::BitmapContext& context, const ui::Rect& rect, ui::Float radius)
{
    context.beginPath();
    // Half a point in, so that a one-point outline of the path lies on whole pixels.
    const ui::Rect inner(rect.origin.x + 0.5f, rect.origin.y + 0.5f, rect.width() - 1, rect.height() - 1);
    if (radius == 0) {
        // Square corners (the arcs below are drawn in radius units).
        context.addRect(inner);
        return;
    }
    context.saveGState();
    context.translateCTM(inner.origin.x, inner.origin.y);
    context.scaleCTM(radius, radius);
    const ui::Float w = inner.width() / radius;
    const ui::Float h = inner.height() / radius;
    context.moveTo(w, h / 2);
    context.addArcToPoint(w, h, w / 2, h, 1);
    context.addArcToPoint(0, h, 0, h / 2, 1);
    context.addArcToPoint(0, 0, w / 2, 0, 1);
    context.addArcToPoint(w, 0, w, h / 2, 1);
    context.closePath();
    context.restoreGState();
}

void PMSDKDraw::addRoundedCornerToImage(ui::View& view, ui::Float radius)
{
    view.layer().setCornerRadius(radius);
    view.layer().setMasksToBounds(true);
}

std::optional<ui::Color> PMSDKDraw::colorFromValue(const fnd::Value& value)
{
    if (!value.isArray())
        return std::nullopt;
    const fnd::Value::Array& parts = value.arrayValue();
    for (const fnd::Value& part : parts)
        if (!part.isNumber() || part.isBool())
            return std::nullopt;
    if (parts.size() == 2)
        return ui::Color::gray(parts[0].floatValue(), parts[1].floatValue());
    if (parts.size() == 4)
        return ui::Color::rgba(parts[0].floatValue(), parts[1].floatValue(), parts[2].floatValue(),
                               parts[3].floatValue());
    return std::nullopt;
}

fnd::Value PMSDKDraw::valueFromColor(const ui::Color& color)
{
    return fnd::Value::array({double(color.r), double(color.g), double(color.b), double(color.a)});
}

std::vector<ui::Color> PMSDKDraw::getCGColorArrayFromUIColors(const fnd::Value& colors)
{
    std::vector<ui::Color> found;
    if (!colors.isArray())
        return found;
    for (const fnd::Value& element : colors.arrayValue())
        if (auto color = colorFromValue(element))
            found.push_back(*color);
    return found;
}

void PMSDKDraw::drawText(const char* text, const char* fontName, ui::Float fontSize, float red, float green, float blue,
                         float alpha, const ui::Rect& rect)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context || !text || !fontName)
        return;
    const auto utf8 = utf8FromMacRoman(text);
    if (!utf8)
        return;
    const gfx::Font font = gfx::Font::named(fontName, fontSize);
    context->saveGState();
    context->setFillColor(ui::Color::rgba(red, green, blue, alpha));
    // The origin is where the baseline starts; the text is laid out from its top.
    gfx::drawText(*context, *utf8, ui::Point{rect.origin.x, rect.origin.y - font.ascender()}, font);
    context->restoreGState();
}

PMSDKDraw::Transition PMSDKDraw::transitionWithDuration(double duration, std::string type, std::string subtype)
{
    return Transition{duration, ui::ViewAnimationCurve::EaseInOut, std::move(type), std::move(subtype)};
}
