#pragma once

#include "Select-PP-Categories-Presets/BorderedImageView.h"

#include "uikit/Label.h"
#include "uikit/TableViewCell.h"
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

// The edit look: the cell's main view slides so that the thumbnail stands
// just right of the delete control (the rows are not indented, and the
// control's red minus would lie over it), and the views that make no sense
// while editing fade out.
void applyEditLook(bool editing, ui::View& mainView, const ui::View& thumbnail, const std::vector<ui::View*>& fading);

// The labels end a gap before what the table puts at the row's right end
// (the reorder control, a swipe's Hide or Delete button), and never past
// `end` in the main view: a long text shrinks, then ends in an ellipsis.
void endTextsBeforeRowEnd(ui::TableViewCell& cell, const ui::View& mainView, ui::Float end,
                          const std::vector<ui::Label*>& labels);

// The frame of an effect or preset row: the cell sized to its row, the main
// view that slides in edit mode, the selection highlight in it and the thumbnail.
struct CellFrame {
    std::shared_ptr<ui::View> main;
    std::shared_ptr<ui::View> highlight;
    std::shared_ptr<BorderedImageView> thumbnail;
};
CellFrame buildCellFrame(ui::TableViewCell& cell, const ui::Rect& thumbnailFrame);

inline constexpr ui::Float kCellWidth = 320;
inline constexpr ui::Float kCellHeight = 141;
// The text colour of the selected look.
inline const ui::Color kLitTextColor = ui::Color::rgba(1, 0.8f, 0.2f, 1);

inline constexpr const char* kSelectionAnimation = "SelectPostProcessCellSetHiglighted";
inline constexpr const char* kEditAnimation = "HackAnimation";
inline constexpr double kSelectionDelay = 0.2;
inline constexpr double kEditDuration = 0.3;
// The room between a row's texts and the controls at its right end.
inline constexpr ui::Float kRowEndGap = 4;

}  // namespace browser_cell_looks
