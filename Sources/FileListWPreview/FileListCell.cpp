#include "FileListWPreview/FileListCell.h"

#include "FileListWPreview/VTImageLoader.h"
#include "FileListWPreview/VTImageManipulatingUtils.h"
#include "FileListWPreview/VTImagesCache.h"

#include "DeviceInfo/DeviceInfo.h"

#include "uikit/ViewBuilders.h"

#include "graphics/PhotoBackground.h"

#include "foundation/StringFormat.h"

#include <algorithm>

namespace {

std::shared_ptr<ui::Label> addLabel(ui::View& parent, const ui::Rect& frame, const std::string& text,
                                    const ui::Font& font)
{
    auto label = ui::makeLabel(frame, text, font, ui::Color::black(), ui::TextAlignment::Left);
    label->setBackgroundColor(ui::Color::clear());
    parent.addSubview(label);
    return label;
}

}  // namespace

FileListCell::FileListCell() : ui::TableViewCell(ui::TableViewCellStyle::Default, kReuseIdentifier)
{
    setFrame(ui::Rect(0, 0, 320, kRowHeight));
    ui::View& content = *contentView();
    addLabel(content, ui::Rect(23, 29, 43, 21), "Loading", ui::Font::systemFont(12));
    addLabel(content, ui::Rect(23, 43, 53, 21), "preview...", ui::Font::systemFont(12));
    lbl_filename_ = addLabel(content, ui::Rect(93, 1, 219, 32), "", ui::Font::boldSystemFont(14));
    lbl_filesize_ = addLabel(content, ui::Rect(93, 68, 91, 21), "", ui::Font::systemFont(10));
    lbl_date_ = addLabel(content, ui::Rect(187, 68, 73, 21), "", ui::Font::systemFont(10));
    img_dirorfile_ = std::make_shared<ui::ImageView>(ui::Rect(1, 1, 90, 90));
    img_dirorfile_->setHidden(true);
    content.addSubview(img_dirorfile_);
}

FileListCell::~FileListCell() { VTImageLoader::cancelLoadImageForDelegate(this); }

int FileListCell::maxLoadingResolutionForCurrentDevice() { return VTImageLoader::kMaxLoadingResolution; }

void FileListCell::clearThumbnail()
{
    img_dirorfile_->setImage(nullptr);
    img_dirorfile_->setHidden(true);
    thumbnailPath_.clear();
}

void FileListCell::showThumbnail(const gfx::ImageRef& image)
{
    img_dirorfile_->setImage(image);
    img_dirorfile_->setHidden(false);
}

void FileListCell::myInitWithFileData(const OneFile& file, const std::string& folder)
{
    if (file.dir) {
        setAccessoryType(file.filesize > 0 ? ui::TableViewCellAccessoryType::DisclosureIndicator
                                           : ui::TableViewCellAccessoryType::None);
        showThumbnail(gfx::Image::named(kFolderImageName));
        lbl_filesize_->setText(fnd::format("%i items", file.filesize));
    } else {
        setAccessoryType(ui::TableViewCellAccessoryType::None);
        lbl_filesize_->setText(fnd::format("Size: %i Kb", file.filesize / 1024));
        thumbnailPath_ = folder + "/" + file.filename;
        auto cached = VTImagesCache::getGlobalImagesCache().imageWithId(thumbnailPath_,
                                                                        VTImagesCache::kPreviewImagesGroup, file.date);
        if (cached)
            showThumbnail(cached);
        else
            VTImageLoader::loadImage(thumbnailPath_, weakSelf<VTImageLoaderDelegate>());
    }
    lbl_filename_->setText(file.filename);
    lbl_date_->setText(file.date);
}

void FileListCell::imageWithPath(const std::string& path, const gfx::ImageRef& image)
{
    // A reused cell may show another file by now.
    if (path != thumbnailPath_)
        return;
    // On the background the photo would be edited on, as it will look once
    // opened; a picture too large to open is refused before that copy.
    const auto size = image ? image->size() : gfx::Size{};
    gfx::ImageRef picture;
    if (image && std::max(size.width, size.height) < maxLoadingResolutionForCurrentDevice())
        picture = gfx::PhotoBackground::flattened(image);
    if (!picture)
        picture = gfx::Image::named(kFailureImageName);
    else if (IsRunningOnIPhone4() && picture->scale() != 2.0f)
        picture = gfx::Image::make(picture->bitmap(), 2.0f, gfx::Orientation::Up);

    const gfx::Size square = img_dirorfile_->frame().size;
    auto thumbnail = VTImageManipulatingUtils::getCroppedImageFromImage(picture, square, 0);
    if (!thumbnail)
        thumbnail = VTImageManipulatingUtils::getCroppedImageFromImage(gfx::Image::named(kFailureImageName), square, 0);
    if (!thumbnail)
        return;
    VTImagesCache::getGlobalImagesCache().addImage(thumbnail, path, VTImagesCache::kPreviewImagesGroup,
                                                   lbl_date_->text());
    showThumbnail(thumbnail);
}
