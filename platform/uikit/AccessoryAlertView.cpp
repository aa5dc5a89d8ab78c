#include "uikit/AccessoryAlertView.h"

#include <algorithm>

namespace {
// Space kept below the accessory, as above the alert's title.
constexpr ui::Float kBottomPadding = 16;
}  // namespace

AccessoryAlertView::AccessoryAlertView(std::string title, std::string message, ui::ViewRef accessory)
    : ui::AlertView(std::move(title), std::move(message), {}, {}, {}), accessory_(std::move(accessory))
{
}

void AccessoryAlertView::build()
{
    ui::AlertView::build();
    if (!accessory_)
        return;
    // The base builds a fresh box on every show and text change; the
    // accessory moves into the new one.
    box_->addSubview(accessory_);
    const ui::Rect box = box_->bounds();
    const ui::Float height = std::max(box.height(), accessory_->frame().maxY() + kBottomPadding);
    box_->setBounds(ui::Rect(0, 0, box.width(), height));
    setNeedsLayout();
}
