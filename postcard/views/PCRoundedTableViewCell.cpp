#include "postcard/views/PCRoundedTableViewCell.h"

#include "postcard/views/PCViewUtilities.h"

#include <string_view>

namespace {

struct Piece {
    const char* normal;
    const char* selected;
    int topCap;
};

// By position, 1 to 4.
constexpr Piece kPieces[] = {
    {"Postcard.framework/Resources/bg_tableview_cell_white_top.png",
     "Postcard.framework/Resources/bg_tableview_cell_blue_top.png", 11},
    {"Postcard.framework/Resources/bg_tableview_cell_white_center.png",
     "Postcard.framework/Resources/bg_tableview_cell_blue_center.png", 9},
    {"Postcard.framework/Resources/bg_tableview_cell_white_bottom.png",
     "Postcard.framework/Resources/bg_tableview_cell_blue_bottom.png", 11},
    {"Postcard.framework/Resources/bg_tableview_cell_white_whole.png",
     "Postcard.framework/Resources/bg_tableview_cell_blue_whole.png", 11},
};

std::shared_ptr<ui::ImageView> fillingImageView(const ui::Rect& bounds)
{
    auto view = std::make_shared<ui::ImageView>(bounds);
    view->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    return view;
}

std::shared_ptr<ui::View> clearView()
{
    auto view = std::make_shared<ui::View>();
    view->setBackgroundColor(ui::Color::clear());
    return view;
}

}  // namespace

PCRoundedTableViewCell::PCRoundedTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : ui::TableViewCell(style, std::move(reuseIdentifier))
{
    setBackgroundView(clearView());
    setSelectedBackgroundView(clearView());
    trueBackgroundView_ = fillingImageView(bounds());
    trueSelectedView_ = fillingImageView(bounds());
    trueSelectedView_->setAlpha(0);
    insertSubview(trueBackgroundView_, 0);
    insertSubview(trueSelectedView_, 1);
}

void PCRoundedTableViewCell::updateCellForIndexPath(const ui::IndexPath& indexPath, int numberOfRows)
{
    updateCellForPosition(positionForRow(indexPath.row, numberOfRows));
}

int PCRoundedTableViewCell::positionForRow(int row, int numberOfRows)
{
    if (numberOfRows == 1)
        return PositionSingle;
    if (row == 0)
        return PositionTop;
    return row == numberOfRows - 1 ? PositionBottom : PositionMiddle;
}

gfx::ImageRef PCRoundedTableViewCell::backgroundImageForPosition(int position)
{
    if (position < PositionTop || position > PositionSingle)
        return nullptr;
    const Piece& piece = kPieces[position - 1];
    return PCViewUtilities::stretchableImageNamed(piece.normal, kImageLeftCap, piece.topCap);
}

void PCRoundedTableViewCell::updateCellForPosition(int position)
{
    position_ = position;
    if (position < PositionTop || position > PositionSingle) {
        trueBackgroundView_->setImage(nullptr);
        trueSelectedView_->setImage(nullptr);
        return;
    }
    const Piece& piece = kPieces[position - 1];
    trueBackgroundView_->setImage(backgroundImageForPosition(position));
    trueSelectedView_->setImage(PCViewUtilities::stretchableImageNamed(piece.selected, kImageLeftCap, piece.topCap));
}

void PCRoundedTableViewCell::addRightMarginToBackgroundView(ui::Float points)
{
    for (ui::ImageView* view : {trueBackgroundView_.get(), trueSelectedView_.get()}) {
        ui::Rect frame = view->frame();
        frame.size.width -= points;
        view->setFrame(frame);
    }
}

void PCRoundedTableViewCell::setSelected(bool selected, bool animated)
{
    ui::TableViewCell::setSelected(selected, animated);
    showSelection(selected, animated);
}

void PCRoundedTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    ui::TableViewCell::setHighlighted(highlighted, animated);
    showSelection(highlighted, animated);
}

void PCRoundedTableViewCell::showSelection(bool on, bool animated)
{
    const float alpha = on ? 1 : 0;
    if (!animated) {
        trueSelectedView_->setAlpha(alpha);
        return;
    }
    ui::View::animate(kSelectionFadeDuration, 0,
                      ui::AnimationOptionAllowUserInteraction | ui::AnimationOptionBeginFromCurrentState,
                      [this, alpha] { trueSelectedView_->setAlpha(alpha); });
}
