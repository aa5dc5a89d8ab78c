#include "PromoboardSDK/views/PMGradientLabel.h"

#include "uikit/DrawnView.h"

PMGradientLabel::PMGradientLabel(const ui::Rect& frame) : ui::View(frame) {}

PMGradientLabel::PMGradientLabel(const ui::Rect& frame, std::vector<ui::Color> gradients)
    : ui::View(frame), gradients_(std::move(gradients))
{
    const ui::Rect b = bounds();
    if (!gradients_.empty()) {
        // The bottom-most subview stands in for a gradient layer under the content.
        auto gradient = std::make_shared<ui::DrawnView>(
            b, [colors = gradients_](gfx::BitmapContext& context, const ui::Rect& area) {
                context.drawLinearGradient(gfx::Gradient{colors, {}}, area.origin,
                                           ui::Point{area.origin.x, area.maxY()},
                                           gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
            });
        insertSubview(gradient, 0);
        setClipsToBounds(true);
    }
    label_ = std::make_shared<ui::Label>(b);
    label_->setBackgroundColor(ui::Color::clear());
    label_->setHidden(false);
    addSubview(label_);
}
