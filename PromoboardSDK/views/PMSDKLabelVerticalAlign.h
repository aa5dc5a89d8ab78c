#pragma once

#include "uikit/Label.h"

#include <cstdint>

// A label that puts its text at the top, middle or bottom of its bounds.
class PMSDKLabelVerticalAlign : public ui::Label {
public:
    enum : int64_t { kVerticalAlignmentTop = 0, kVerticalAlignmentMiddle = 1, kVerticalAlignmentBottom = 2 };

    explicit PMSDKLabelVerticalAlign(const ui::Rect& frame = ui::Rect());

    // Any value but top and bottom centres the text.
    int64_t verticalAlignment() const { return verticalAlignment_; }
    void setVerticalAlignment(int64_t alignment);

    ui::Rect textRectForBounds(const ui::Rect& bounds, int numberOfLines) const override;
    void drawTextInRect(const ui::Rect& rect) override;

private:
    int64_t verticalAlignment_ = kVerticalAlignmentMiddle;
};
