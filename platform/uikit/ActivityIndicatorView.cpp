#include "uikit/ActivityIndicatorView.h"

#include "foundation/RunLoop.h"

#include "graphics/ImageContext.h"

#include <cmath>

namespace ui {

namespace {
constexpr const char* kStepSelector = "activityIndicatorStep";
constexpr double kStepSeconds = 1.0 / 12;
Float sideFor(ActivityIndicatorViewStyle s) { return s == ActivityIndicatorViewStyle::WhiteLarge ? 37 : 20; }
Color colorFor(ActivityIndicatorViewStyle s)
{
    return s == ActivityIndicatorViewStyle::Gray ? Color::gray(0.5f) : Color::white();
}
}  // namespace

ActivityIndicatorView::ActivityIndicatorView(ActivityIndicatorViewStyle style)
    : View(Rect(0, 0, sideFor(style), sideFor(style))), style_(style), color_(colorFor(style))
{
    setOpaque(false);
    setBackgroundColor(Color::clear());
    setUserInteractionEnabled(false);
    setHidden(true);
}

ActivityIndicatorView::~ActivityIndicatorView()
{
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kStepSelector);
}

void ActivityIndicatorView::setActivityIndicatorViewStyle(ActivityIndicatorViewStyle style)
{
    style_ = style;
    color_ = colorFor(style);
    const Point c = center();
    setBounds(Rect(0, 0, sideFor(style), sideFor(style)));
    setCenter(c);
    setNeedsDisplay();
}

void ActivityIndicatorView::setColor(const Color& c)
{
    color_ = c;
    setNeedsDisplay();
}

void ActivityIndicatorView::setHidesWhenStopped(bool on)
{
    hidesWhenStopped_ = on;
    if (!animating_)
        setHidden(on);
}

void ActivityIndicatorView::startAnimating()
{
    if (animating_)
        return;
    animating_ = true;
    setHidden(false);
    scheduleTick();
}

void ActivityIndicatorView::stopAnimating()
{
    if (!animating_)
        return;
    animating_ = false;
    fnd::RunLoop::main().cancelPreviousPerformRequests(this, kStepSelector);
    if (hidesWhenStopped_)
        setHidden(true);
}

void ActivityIndicatorView::tick()
{
    if (!animating_)
        return;
    step_ = (step_ + 1) % 12;
    setNeedsDisplay();
    scheduleTick();
}

void ActivityIndicatorView::scheduleTick()
{
    fnd::RunLoop::main().performAfterDelay(
        kStepSeconds, weakSelf<ActivityIndicatorView>(), [](ActivityIndicatorView& view) { view.tick(); },
        kStepSelector);
}

void ActivityIndicatorView::drawRect(const Rect&)
{
    gfx::BitmapContext* ctx = gfx::currentContext();
    if (!ctx)
        return;
    const Rect b = bounds();
    const Float r = std::min(b.width(), b.height()) / 2;
    const Point c{b.midX(), b.midY()};
    ctx->setLineWidth(std::max<Float>(2, r * 0.2f));
    ctx->setLineCap(gfx::LineCap::Round);
    for (int i = 0; i < 12; ++i) {
        // Spokes fade behind the bright one, clockwise.
        const int age = (step_ - i + 12) % 12;
        ctx->setStrokeColor(color_.withAlpha(color_.a * (1.0f - float(age) * 0.07f)));
        const double angle = double(i) * M_PI / 6 - M_PI / 2;
        const Float cs = Float(std::cos(angle)), sn = Float(std::sin(angle));
        ctx->beginPath();
        ctx->moveTo(c.x + cs * r * 0.45f, c.y + sn * r * 0.45f);
        ctx->addLineTo(c.x + cs * r * 0.85f, c.y + sn * r * 0.85f);
        ctx->strokePath();
    }
}

Size ActivityIndicatorView::sizeThatFits(Size) const { return Size{sideFor(style_), sideFor(style_)}; }

}  // namespace ui
