#pragma once

#include "postcard/views/PCRoundedTableViewCell.h"

#include "uikit/ImageView.h"
#include "uikit/Label.h"

#include <memory>
#include <string>

// A recipient's row: the name over the address, a small icon before the
// address when there is one, and a mark at the right that tells whether the
// recipient is chosen.
class PCContactsTableViewCell : public PCRoundedTableViewCell {
public:
    PCContactsTableViewCell(ui::TableViewCellStyle style, std::string reuseIdentifier);

    ui::ImageView& leftAccessoryView() const { return *leftAccessoryView_; }
    ui::Label& nameLabel() const { return *nameLabel_; }
    ui::Label& addressLabel() const { return *addressLabel_; }

    // An arrow for a chosen recipient, a circle otherwise.
    void setActiveRecipient(bool active);

    void setSelected(bool selected, bool animated) override;
    void setHighlighted(bool highlighted, bool animated) override;
    void layoutSubviews() override;

    static constexpr const char* kActiveImage = "Postcard.framework/Resources/img_recipients_blue_arrow.png";
    static constexpr const char* kInactiveImage = "Postcard.framework/Resources/img_recipients_circle.png";

private:
    void showLabelsLit(bool lit);

    std::shared_ptr<ui::ImageView> leftAccessoryView_;
    std::shared_ptr<ui::Label> nameLabel_;
    std::shared_ptr<ui::Label> addressLabel_;
};
