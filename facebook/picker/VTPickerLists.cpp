#include "facebook/picker/VTPickerLists.h"

#include "facebook/core/FCHostSettings.h"
#include "facebook/core/FCUtility.h"

#include "uikit/AlertView.h"
#include "uikit/ImageView.h"

#include "foundation/Bundle.h"

std::shared_ptr<ui::TableViewCell> VTPickerRowCell(ui::TableView& tableView)
{
    if (auto cell = tableView.dequeueReusableCellWithIdentifier(kVTPickerRowIdentifier))
        return cell;
    auto cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Default, kVTPickerRowIdentifier);
    cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    return cell;
}

std::shared_ptr<ui::TableViewCell> VTPickerVisibleRow(ui::TableView& tableView, int index)
{
    for (const ui::IndexPath& visible : tableView.indexPathsForVisibleRows())
        if (visible.section == 0 && visible.row == index)
            return tableView.cellForRowAtIndexPath(visible);
    return nullptr;
}

void VTPickerFadeInRowPicture(ui::TableViewCell& cell, gfx::ImageRef image)
{
    ui::ImageView* imageView = cell.imageView();
    imageView->setImage(std::move(image));
    imageView->setAlpha(0);
    cell.setNeedsLayout();
    // The block runs inside animate.
    ui::View::animate(kVTPickerRowPictureFadeDuration, [imageView] { imageView->setAlpha(1); });
}

void VTPickerRevealList(ui::TableView& tableView)
{
    ui::View::animate(kVTPickerListRevealDuration, [&tableView] { tableView.setAlpha(1); });
}

std::string VTPickerPictureURL(std::string_view graphID, std::string_view query)
{
    return FCHostSettings::httpsURL(FCHostSettings::pictureHost(),
                                    "/" + FCUtility::stringByURLEncodingString(graphID) + "/picture?" +
                                        std::string(query));
}

void VTPickerShowAlert(std::string_view title, std::string_view message)
{
    ui::AlertView::create(fnd::localizedString(title), fnd::localizedString(message), {}, fnd::localizedString("OK"))
        ->show();
}
