#include "PromoboardSDK/views/PMSDKGradientButton.h"

#include "PromoboardSDK/views/PMSDKDraw.h"

#include "foundation/RunLoop.h"

#include "graphics/ImageContext.h"

#include <cmath>

namespace {

// Colours are kept in archives as the host hands them over.
fnd::Value archivedColors(const std::vector<ui::Color>& colors)
{
    fnd::Value::Array values;
    for (const ui::Color& color : colors)
        values.push_back(PMSDKDraw::valueFromColor(color));
    return fnd::Value(std::move(values));
}

fnd::Value archivedLocations(const std::vector<ui::Float>& locations)
{
    fnd::Value::Array values;
    for (ui::Float location : locations)
        values.emplace_back(double(location));
    return fnd::Value(std::move(values));
}

// An absent key reads as an empty array; anything but an array whose every
// element `read` takes is damage, named with the key and `what`.
template <class T, class Read>
std::vector<T> decodedArray(fnd::KeyedUnarchiver& coder, std::string_view key, const char* what, Read read)
{
    const fnd::Value stored = coder.decodeValueForKey(key);
    std::vector<T> items;
    if (stored.isNull())
        return items;
    if (stored.isArray()) {
        for (const fnd::Value& element : stored.arrayValue()) {
            const std::optional<T> item = read(element);
            if (!item)
                break;
            items.push_back(*item);
        }
        if (items.size() == stored.arrayValue().size())
            return items;
    }
    coder.failWithError("PMSDKGradientButton: \"" + std::string(key) + "\" is not an array of " + what);
    return {};
}

std::vector<ui::Color> decodedColors(fnd::KeyedUnarchiver& coder, std::string_view key)
{
    return decodedArray<ui::Color>(coder, key, "colours", PMSDKDraw::colorFromValue);
}

std::vector<ui::Float> decodedLocations(fnd::KeyedUnarchiver& coder, std::string_view key)
{
    return decodedArray<ui::Float>(coder, key, "numbers", [](const fnd::Value& element) -> std::optional<ui::Float> {
        if (!element.isNumber() || element.isBool())
            return std::nullopt;
        return element.floatValue();
    });
}

const gfx::Gradient* keptGradient(std::optional<gfx::Gradient>& kept, const std::vector<ui::Color>& colors,
                                  const std::vector<ui::Float>& locations)
{
    if (!kept && !colors.empty())
        kept = gfx::Gradient{colors, locations};
    return kept ? &*kept : nullptr;
}

}  // namespace

PMSDKGradientButton::PMSDKGradientButton(const ui::Rect& frame) : ui::Button(frame)
{
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
}

std::shared_ptr<PMSDKGradientButton> PMSDKGradientButton::initWithCoder(fnd::KeyedUnarchiver& coder)
{
    auto button = std::make_shared<PMSDKGradientButton>();
    button->normalGradientColors_ = decodedColors(coder, kNormalGradientColorsKey);
    button->normalGradientLocations_ = decodedLocations(coder, kNormalGradientLocationsKey);
    button->highlightGradientColors_ = decodedColors(coder, kHighlightGradientColorsKey);
    button->highlightGradientLocations_ = decodedLocations(coder, kHighlightGradientLocationsKey);
    button->strokeColor_ = ui::Color::rgba(0.076f, 0.103f, 0.195f, 1);
    button->strokeWeight_ = 1;
    if (button->normalGradientColors_.empty())
        button->useWhiteStyle();
    button->setOpaque(false);
    button->setBackgroundColor(ui::Color::white().withAlpha(0));
    return button;
}

void PMSDKGradientButton::encodeWithCoder(fnd::KeyedArchiver& coder) const
{
    coder.encodeValue(archivedColors(normalGradientColors_), kNormalGradientColorsKey);
    coder.encodeValue(archivedLocations(normalGradientLocations_), kNormalGradientLocationsKey);
    coder.encodeValue(archivedColors(highlightGradientColors_), kHighlightGradientColorsKey);
    coder.encodeValue(archivedLocations(highlightGradientLocations_), kHighlightGradientLocationsKey);
}

const gfx::Gradient* PMSDKGradientButton::normalGradient()
{
    return keptGradient(normalGradient_, normalGradientColors_, normalGradientLocations_);
}

const gfx::Gradient* PMSDKGradientButton::highlightGradient()
{
    return keptGradient(highlightGradient_, highlightGradientColors_, highlightGradientLocations_);
}

void PMSDKGradientButton::setIconWithImage(const gfx::ImageRef& image, int64_t position)
{
    if (!image)
        return;
    iconPosition_ = position;
    const gfx::ImageRef atScale2 = gfx::Image::make(image->bitmap(), 2, image->orientation());
    setImage(atScale2);
    setImageEdgeInsets(ui::EdgeInsets{1, -5, 0, 2});
    setTitleEdgeInsets(ui::EdgeInsets{1, 2, 0, 0});
    hasIcon_ = true;
    setNeedsLayout();
}

// This platform's insets shrink a part's own frame rather than move it within
// the content area: the icon's insets would cut the title short and could not
// carry the icon past it. So the title keeps its whole width, moved by its
// insets, and an icon that follows the title is laid out after it.
void PMSDKGradientButton::layoutSubviews()
{
    ui::Button::layoutSubviews();
    if (!hasIcon_ || !currentImage() || titleLabel()->text().empty())
        return;
    ui::Rect title = titleLabel()->frame();
    title.size.width += titleEdgeInsets().left + titleEdgeInsets().right;
    if (iconPosition_ != kIconLeftOfTitle) {
        ui::Rect image = imageView()->frame();
        title.origin.x = image.minX();
        image.origin.x = title.maxX() + 1;
        imageView()->setFrame(image);
    }
    titleLabel()->setFrame(title);
}

ui::Float PMSDKGradientButton::paintedStrokeWidth(ui::Float strokeWeight, ui::Float width)
{
    const double k = 0.5 * (double(width) / (double(width) - 0.5) + 1);
    const double scaled = double(strokeWeight) * k;
    const double steps = scaled < 1 ? std::ceil(scaled) : std::round(scaled);
    return ui::Float(steps / k);
}

void PMSDKGradientButton::drawRect(const ui::Rect& /*rect*/)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    if (backgroundColor() != ui::Color::clear())
        setBackgroundColor(ui::Color::clear());
    const ui::Rect b = bounds();
    const double w = b.width(), h = b.height(), r = cornerRadius_;
    // The outline lies half a point inside the right and bottom edges: a
    // button no wider or taller than that has no body (and no snapping scale).
    if (w <= 0.5 || h <= 0.5)
        return;
    // The outline's points are snapped so that its edges, and an outline of
    // whole device steps, fall on whole pixels.
    const double k = 0.5 * (w / (w - 0.5) + 1);
    const ui::Float stroke = paintedStrokeWidth(strokeWeight_, ui::Float(w));
    const double offset = std::fmod(0.5 * stroke * k, 1.0);
    auto snap = [&](double v) { return ui::Float((std::round(k * v + offset) - offset) / k); };
    auto point = [&](double x, double y) { return ui::Point{snap(x), snap(y)}; };
    const double right = w - 0.5, bottom = h - 0.5;

    gfx::Path outline;
    outline.moveTo(point(w - r, bottom));
    outline.curveTo(point(w - r / 2, bottom), point(right, h - r / 2), point(right, h - r));
    outline.lineTo(point(right, r));
    outline.curveTo(point(right, r / 2), point(w - r / 2, 0), point(w - r, 0));
    outline.lineTo(point(r, 0));
    outline.curveTo(point(r / 2, 0), point(0, r / 2), point(0, r));
    outline.lineTo(point(0, h - r));
    outline.curveTo(point(0, h - r / 2), point(r / 2, bottom), point(r, bottom));
    outline.closeSubpath();

    context->saveGState();
    context->translateCTM(b.origin.x, b.origin.y);
    const gfx::Gradient* gradient = state() == ui::ControlStateHighlighted ? highlightGradient() : normalGradient();
    if (gradient) {
        context->saveGState();
        context->addPath(outline);
        context->eoClip();
        context->drawLinearGradient(*gradient, ui::Point{ui::Float(w / 2), ui::Float(bottom)},
                                    ui::Point{ui::Float(w / 2), 0},
                                    gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
        context->restoreGState();
    }
    if (stroke > 0 && strokeColor_) {
        context->setStrokeColor(*strokeColor_);
        context->setLineWidth(stroke);
        context->setLineCap(gfx::LineCap::Square);
        context->addPath(outline);
        context->strokePath();
    }
    context->restoreGState();
}

void PMSDKGradientButton::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    ui::Button::touchesBegan(touches, event);
    setNeedsDisplay();
}

void PMSDKGradientButton::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)
{
    ui::Button::touchesMoved(touches, event);
    setNeedsDisplay();
}

void PMSDKGradientButton::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    ui::Button::touchesEnded(touches, event);
    setNeedsDisplay();
    scheduleHesitateUpdate();
}

void PMSDKGradientButton::touchesCancelled(const ui::TouchSet& touches, const ui::Event& event)
{
    ui::Button::touchesCancelled(touches, event);
    setNeedsDisplay();
    scheduleHesitateUpdate();
}

// The state a touch leaves behind may settle only after the touch's own
// redraw, so the button paints once more a moment later.
void PMSDKGradientButton::scheduleHesitateUpdate()
{
    fnd::RunLoop::main().performAfterDelay(kHesitateDelay, weakSelf<PMSDKGradientButton>(),
                                           [](PMSDKGradientButton& button) { button.hesitateUpdate(); });
}
