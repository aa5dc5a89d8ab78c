#pragma once

#include "uikit/ImageView.h"
#include "uikit/IndexPath.h"
#include "uikit/TableViewCell.h"

#include <memory>
#include <string>

// A grouped table's cell drawn from images: the piece of the rounded
// section it is (top, middle, bottom or a whole one-row section), white, and
// blue while selected or highlighted.
class PCRoundedTableViewCell : public ui::TableViewCell {
public:
    enum Position : int { PositionTop = 1, PositionMiddle = 2, PositionBottom = 3, PositionSingle = 4 };

    PCRoundedTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    // The piece for a row of a section of `numberOfRows` rows.
    void updateCellForIndexPath(const ui::IndexPath& indexPath, int numberOfRows);
    static int positionForRow(int row, int numberOfRows);
    // The white piece of a position, stretched between its caps; none for
    // any other position.
    static gfx::ImageRef backgroundImageForPosition(int position);
    // Any other position shows no images.
    void updateCellForPosition(int position);
    int position() const { return position_; }
    // Narrows both images by `points`, from the right.
    void addRightMarginToBackgroundView(ui::Float points);

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;

    ui::ImageView& trueBackgroundView() const { return *trueBackgroundView_; }
    ui::ImageView& trueSelectedView() const { return *trueSelectedView_; }

    static constexpr int kImageLeftCap = 19;
    static constexpr double kSelectionFadeDuration = 0.25;

private:
    void showSelection(bool on, bool animated);

    int position_ = 0;
    std::shared_ptr<ui::ImageView> trueBackgroundView_;
    std::shared_ptr<ui::ImageView> trueSelectedView_;
};
