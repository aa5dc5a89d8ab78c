#include "PromoboardSDK/views/PMNotificationCellBackgroundView.h"

#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/views/PMSDKDraw.h"

#include "graphics/ImageContext.h"

namespace {

// The host's two colours when it set exactly two, else orange to red.
gfx::Gradient unreadBarGradient()
{
    const fnd::Value configured = PMSDKConfig::sharedInstance().gradients();
    const std::vector<ui::Color> colors = PMSDKDraw::getCGColorArrayFromUIColors(configured);
    if (configured.isArray() && configured.arrayValue().size() == 2 && colors.size() == 2)
        return {colors, {0, 1}};
    return {{ui::Color::rgba(0.945f, 0.341f, 0, 1), ui::Color::rgba(0.996f, 0.094f, 0.094f, 1)}, {0, 1}};
}

}  // namespace

PMNotificationCellBackgroundView::PMNotificationCellBackgroundView(const ui::Rect& frame, bool isRead)
    : ui::View(frame),
      isRead_(isRead), gradientRefBackground_{{ui::Color::gray(0.996f), ui::Color::gray(0.976f)}, {0, 1}},
      gradientRefUnread_(unreadBarGradient())
{
    setContentMode(ui::ContentMode::Redraw);
    setAutoresizingMask(ui::FlexibleWidth);
    setAutoresizesSubviews(true);
}

void PMNotificationCellBackgroundView::drawRect(const ui::Rect& /*rect*/)
{
    // The whole row is painted whatever part asked: the gradients run over
    // the full height.
    const ui::Rect rect = bounds();
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    const ui::Float w = rect.width(), h = rect.height();
    context->saveGState();
    context->drawLinearGradient(gradientRefBackground_, ui::Point{rect.midX(), 0}, ui::Point{rect.midX(), h},
                                gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    context->setStrokeColor(ui::Color::gray(0.945f));
    context->setLineWidth(1);
    context->strokeLineSegments({ui::Point{0, h - 0.5f}, ui::Point{w, h - 0.5f}});
    if (!isRead_) {
        context->clipToRect(ui::Rect(0, 0, kUnreadBarWidth, h));
        context->drawLinearGradient(gradientRefUnread_, ui::Point{kUnreadBarWidth / 2, 0},
                                    ui::Point{kUnreadBarWidth / 2, h}, 0);
    }
    context->restoreGState();
}
