#include "PromoboardSDK/views/PMSDKLabelVerticalAlign.h"

#include <cmath>

PMSDKLabelVerticalAlign::PMSDKLabelVerticalAlign(const ui::Rect& frame) : ui::Label(frame) {}

void PMSDKLabelVerticalAlign::setVerticalAlignment(int64_t alignment)
{
    verticalAlignment_ = alignment;
    setNeedsDisplay();
}

ui::Rect PMSDKLabelVerticalAlign::textRectForBounds(const ui::Rect& bounds, int numberOfLines) const
{
    ui::Rect text = ui::Label::textRectForBounds(bounds, numberOfLines);
    const double y = bounds.origin.y;
    const double free = double(bounds.height()) - double(text.height());
    switch (verticalAlignment_) {
    case kVerticalAlignmentTop: text.origin.y = ui::Float(std::round(y)); break;
    case kVerticalAlignmentBottom: text.origin.y = ui::Float(std::round(y + free)); break;
    default: text.origin.y = ui::Float(std::round(y + free * 0.5)); break;
    }
    return text;
}

// The base label centres its text vertically in the rectangle it is given:
// given the text's own height, it draws the text exactly there. The width
// stays the rectangle's, so that the horizontal alignment still applies.
void PMSDKLabelVerticalAlign::drawTextInRect(const ui::Rect& rect)
{
    const ui::Rect text = textRectForBounds(rect, numberOfLines());
    ui::Label::drawTextInRect(ui::Rect(rect.origin.x, text.origin.y, rect.width(), text.height()));
}
