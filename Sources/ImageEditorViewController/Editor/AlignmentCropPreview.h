#pragma once

#include "uikit/View.h"

#include <memory>
#include <vector>

// The alignment tool's overlay: shades everything outside the upright
// rectangle the straightened image keeps and draws that rectangle with a
// rule-of-thirds grid. It covers the editor's whole view.
class AlignmentCropPreview : public ui::View {
public:
    explicit AlignmentCropPreview(const gfx::Rect& frame = gfx::Rect());

    const gfx::Rect& crop_rect() const { return crop_rect_; }
    // Stores the rectangle with each value rounded to a whole number, places
    // the shading around it and redraws.
    void setCrop_rect(const gfx::Rect& rect);
    // The shading bands: top, bottom, left, right.
    const std::vector<ui::ViewRef>& m_shading_views() const { return shading_views_; }

    void drawRect(const gfx::Rect& rect) override;

private:
    gfx::Rect crop_rect_;
    std::vector<ui::ViewRef> shading_views_;
};
