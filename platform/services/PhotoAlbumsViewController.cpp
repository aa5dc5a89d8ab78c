#include "services/PhotoAlbumsViewController.h"

#include "services/ImagePickerController.h"
#include "services/PhotoGridViewController.h"
#include "services/PickerListTable.h"

#include "uikit/Label.h"
#include "uikit/NavigationBar.h"
#include "uikit/TableViewCell.h"

#include "foundation/WeakSelf.h"

namespace svc {

PhotoAlbumsViewController::PhotoAlbumsViewController(std::string libraryRoot) : libraryRoot_(std::move(libraryRoot))
{
    setTitle("Photo Albums");
}

void PhotoAlbumsViewController::loadView()
{
    ui::ViewController::loadView();
    table_ = installPickerListTable(*this, &PhotoAlbumsViewController::cancel);
}

void PhotoAlbumsViewController::viewWillAppear(bool /*animated*/)
{
    PhotoLibrary::scanInBackground(libraryRoot_, [weak = fnd::weakOf(this)](std::vector<PhotoAlbum> albums) {
        if (auto self = weak.lock()) {
            self->albums_ = std::move(albums);
            self->table_->reloadData();
        }
    });
}

int PhotoAlbumsViewController::tableViewNumberOfRowsInSection(ui::TableView& /*tableView*/, int /*section*/)
{
    return int(albums_.size());
}

std::shared_ptr<ui::TableViewCell>
PhotoAlbumsViewController::tableViewCellForRowAtIndexPath(ui::TableView& tableView, const ui::IndexPath& indexPath)
{
    static const std::string kIdentifier = "PhotoAlbum";
    auto cell = tableView.dequeueReusableCellWithIdentifier(kIdentifier);
    if (!cell) {
        cell = std::make_shared<ui::TableViewCell>(ui::TableViewCellStyle::Value1, kIdentifier);
        cell->setAccessoryType(ui::TableViewCellAccessoryType::DisclosureIndicator);
    }
    const PhotoAlbum& album = albums_.at(size_t(indexPath.row));
    cell->textLabel()->setText(album.name);
    cell->detailTextLabel()->setText(std::to_string(album.pictures.size()));
    return cell;
}

void PhotoAlbumsViewController::tableViewDidSelectRowAtIndexPath(ui::TableView& tableView,
                                                                 const ui::IndexPath& indexPath)
{
    tableView.deselectRowAtIndexPath(indexPath, true);
    if (auto* navigation = navigationController())
        navigation->pushViewController(
            std::make_shared<PhotoGridViewController>(libraryRoot_, albums_.at(size_t(indexPath.row))), true);
}

void PhotoAlbumsViewController::cancel()
{
    if (auto* picker = dynamic_cast<ImagePickerController*>(navigationController()))
        picker->cancelPicking();
}

}  // namespace svc
