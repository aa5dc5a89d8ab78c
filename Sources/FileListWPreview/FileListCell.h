#pragma once

#include "FileListWPreview/OneFile.h"
#include "FileListWPreview/VTImageLoaderRequest.h"

#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/TableViewCell.h"

#include <memory>
#include <string>

// One row of the Documents list: a 90-point thumbnail (with a "Loading
// preview..." placeholder under it until it arrives), the name, the size and
// the modification time. The thumbnail comes from the image cache when the
// file's date text is unchanged, else from the background loader; it is
// shown only while the cell still shows the file it was asked for.
class FileListCell : public ui::TableViewCell, public VTImageLoaderDelegate {
public:
    static constexpr const char* kReuseIdentifier = "FileInfo";
    static constexpr ui::Float kRowHeight = 92;
    static constexpr const char* kFolderImageName = "dir.png";
    static constexpr const char* kFailureImageName = "cross.png";

    FileListCell();
    // Withdraws the cell's pending loads: nothing reaches a destroyed cell.
    ~FileListCell() override;

    void myInitWithFileData(const OneFile& file, const std::string& folder);
    // From the loader, on the main thread.
    void imageWithPath(const std::string& path, const gfx::ImageRef& image) override;
    static int maxLoadingResolutionForCurrentDevice();

    // Clears and hides the thumbnail, before the cell shows another entry.
    void clearThumbnail();

    ui::Label* lbl_filename() const { return lbl_filename_.get(); }
    ui::Label* lbl_filesize() const { return lbl_filesize_.get(); }
    ui::Label* lbl_date() const { return lbl_date_.get(); }
    ui::ImageView* img_dirorfile() const { return img_dirorfile_.get(); }
    // The file whose thumbnail the cell waits for or shows; empty for a folder.
    const std::string& thumbnailPath() const { return thumbnailPath_; }

private:
    void showThumbnail(const gfx::ImageRef& image);

    std::shared_ptr<ui::Label> lbl_filename_;
    std::shared_ptr<ui::Label> lbl_filesize_;
    std::shared_ptr<ui::Label> lbl_date_;
    std::shared_ptr<ui::ImageView> img_dirorfile_;
    std::string thumbnailPath_;
};
