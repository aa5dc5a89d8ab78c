#pragma once

#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include "foundation/Date.h"

#include <cstdint>
#include <memory>
#include <string>

// A row of the earlier Documents browser: the name, the size and the
// modification time in the short date and time styles.
class FileNameCell : public ui::TableViewCell {
public:
    static constexpr const char* kReuseIdentifier = "DocumentsCellID";
    // The short date and time styles of the English locale the platform layer speaks.
    static constexpr const char* kShortDateTimeFormat = "M/d/yy h:mm a";

    FileNameCell();
    void setFile(const std::string& name, int64_t bytes, fnd::Date modified);

    // "%lld KB" below one megabyte, else "%.1f MB".
    static std::string sizeText(int64_t bytes);

    ui::Label* nameLabel() const { return name_.get(); }
    ui::Label* sizeLabel() const { return size_.get(); }
    ui::Label* dateLabel() const { return date_.get(); }

private:
    std::shared_ptr<ui::Label> name_;
    std::shared_ptr<ui::Label> size_;
    std::shared_ptr<ui::Label> date_;
};
