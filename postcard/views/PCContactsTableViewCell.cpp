#include "postcard/views/PCContactsTableViewCell.h"

#include "postcard/views/PCViewUtilities.h"

#include "uikit/ViewBuilders.h"

#include <cmath>

namespace {

constexpr ui::Float kLabelLeft = 15;
constexpr ui::Float kLabelWidthInset = 20;
constexpr ui::Float kIconSize = 15;
constexpr ui::Float kIconGap = 6;

ui::Color addressColour() { return ui::Color::gray(0.56f); }

}  // namespace

PCContactsTableViewCell::PCContactsTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier)
    : PCRoundedTableViewCell(style, std::move(reuseIdentifier))
{
    const ui::Float width = contentView()->bounds().size.width - kLabelWidthInset;
    leftAccessoryView_ = std::make_shared<ui::ImageView>(ui::Rect(kLabelLeft, 32, 0, 0));
    leftAccessoryView_->setAutoresizingMask(ui::AutoresizingNone);
    nameLabel_ =
        ui::makeLabel({kLabelLeft, 9, width, 22}, "", ui::Font::boldSystemFont(18), PCViewUtilities::textColor());
    nameLabel_->setAutoresizingMask(ui::FlexibleWidth);
    addressLabel_ = ui::makeLabel({kLabelLeft, 33, width, 16}, "", ui::Font::systemFont(12), addressColour());
    addressLabel_->setAutoresizingMask(ui::FlexibleWidth);
    contentView()->addSubview(leftAccessoryView_);
    contentView()->addSubview(nameLabel_);
    contentView()->addSubview(addressLabel_);
}

void PCContactsTableViewCell::setActiveRecipient(bool active)
{
    // At the image's own size.
    setAccessoryView(std::make_shared<ui::ImageView>(gfx::Image::named(active ? kActiveImage : kInactiveImage)));
}

void PCContactsTableViewCell::setSelected(bool selected, bool animated)
{
    PCRoundedTableViewCell::setSelected(selected, animated);
    showLabelsLit(isSelected() || isHighlighted());
}

void PCContactsTableViewCell::setHighlighted(bool highlighted, bool animated)
{
    PCRoundedTableViewCell::setHighlighted(highlighted, animated);
    showLabelsLit(isSelected() || isHighlighted());
}

void PCContactsTableViewCell::showLabelsLit(bool lit)
{
    nameLabel_->setTextColor(lit ? ui::Color::white() : PCViewUtilities::textColor());
    addressLabel_->setTextColor(lit ? ui::Color::white() : addressColour());
}

void PCContactsTableViewCell::layoutSubviews()
{
    PCRoundedTableViewCell::layoutSubviews();
    // The top and bottom pieces have their rounded edge inside the row, so
    // the text moves a point away from it.
    const ui::Float offset = position() == PositionTop ? 1 : position() == PositionBottom ? -1 : 0;
    const ui::Float icon = leftAccessoryView_->image() ? kIconSize : 0;
    ui::Rect name = nameLabel_->frame();
    ui::Rect address = addressLabel_->frame();
    const ui::Float contentHeight = contentView()->bounds().size.height;
    name.origin.y = std::round((contentHeight - (name.size.height + address.size.height - 1)) / 2) + offset;
    address.origin.y = std::round(name.origin.y + name.size.height - 1) + offset;
    address.origin.x = icon > 0 ? name.origin.x + icon + kIconGap : name.origin.x;
    nameLabel_->setFrame(name);
    addressLabel_->setFrame(address);
    leftAccessoryView_->setFrame({name.origin.x, address.origin.y + 1, icon, icon});
}
