#pragma once

#include "uikit/Label.h"
#include "uikit/View.h"

#include <memory>
#include <vector>

// A label on a gradient background, its colours spread evenly from the top
// edge to the bottom (the cell's "sponsored" badge).
class PMGradientLabel : public ui::View {
public:
    // The plain view, with neither gradient nor label.
    explicit PMGradientLabel(const ui::Rect& frame);
    // The gradient (none for no colours) under a clear label filling the
    // bounds; the view clips to its bounds when it has a gradient.
    PMGradientLabel(const ui::Rect& frame, std::vector<ui::Color> gradients);

    const std::vector<ui::Color>& gradients() const { return gradients_; }
    const std::shared_ptr<ui::Label>& label() const { return label_; }

private:
    std::vector<ui::Color> gradients_;
    std::shared_ptr<ui::Label> label_;
};
