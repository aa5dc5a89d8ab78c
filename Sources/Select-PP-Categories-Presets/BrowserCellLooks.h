#pragma once

#include "uikit/Label.h"
#include "uikit/View.h"

#include <functional>
#include <vector>

// The looks the effect and preset cells share.
namespace browser_cell_looks {

// The selection look's alpha changes: at once when the table animates the
// selection itself, otherwise eased in after a short delay so that a row
// chosen by a tap lights up once the tap is over.
void applySelectionLook(bool animated, const std::function<void()>& changes);

// The selected look: the plain labels hand their texts to the lit ones.
struct LabelPair {
    ui::Label* normal;
    ui::Label* selected;
};
void showSelected(bool selected, ui::View& highlight, const std::vector<LabelPair>& labels);

// The edit look: the cell's main view slides left by the width of the delete
// control and the views that make no sense while editing fade out.
void applyEditLook(bool editing, ui::View& mainView, const std::vector<ui::View*>& fading);

inline constexpr const char* kSelectionAnimation = "SelectPostProcessCellSetHiglighted";
inline constexpr const char* kEditAnimation = "HackAnimation";
inline constexpr double kSelectionDelay = 0.2;
inline constexpr double kEditDuration = 0.3;
inline constexpr ui::Float kEditShift = -32;

}  // namespace browser_cell_looks
