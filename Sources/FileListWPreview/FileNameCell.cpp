#include "FileListWPreview/FileNameCell.h"

#include "uikit/ViewBuilders.h"

#include "foundation/DateFormatter.h"
#include "foundation/StringFormat.h"

FileNameCell::FileNameCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setFrame(ui::Rect(0, 0, 320, 55));
    ui::View& content = *contentView();
    name_ = ui::makeLabel(ui::Rect(10, 4, 300, 24), "", ui::Font::boldSystemFont(16), ui::Color::black(),
                          ui::TextAlignment::Left);
    size_ = ui::makeLabel(ui::Rect(10, 30, 100, 20), "", ui::Font::systemFont(12), ui::Color::gray(0.4f),
                          ui::TextAlignment::Left);
    date_ = ui::makeLabel(ui::Rect(120, 30, 190, 20), "", ui::Font::systemFont(12), ui::Color::gray(0.4f),
                          ui::TextAlignment::Right);
    for (const auto& label : {name_, size_, date_})
        content.addSubview(label);
}

std::string FileNameCell::sizeText(int64_t bytes)
{
    constexpr int64_t kMegabyte = 1024 * 1024;
    if (bytes < kMegabyte)
        return fnd::format("%lld KB", static_cast<long long>(bytes / 1024));
    return fnd::format("%.1f MB", double(bytes) / double(kMegabyte));
}

void FileNameCell::setFile(const std::string& name, int64_t bytes, fnd::Date modified)
{
    name_->setText(name);
    size_->setText(sizeText(bytes));
    date_->setText(fnd::DateFormatter(kShortDateTimeFormat).stringFromDate(modified));
}
