#include "services/PhotoGridViewController.h"

#include "services/ImagePickerController.h"
#include "services/LibraryPick.h"

#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/WeakSelf.h"

#include <algorithm>
#include <cmath>
#include <mutex>

namespace svc {

namespace {

std::mutex decoderMutex;
PhotoGridViewController::ThumbnailDecoder testDecoder;

gfx::ImageRef decodeThumbnail(const std::string& path, int maxPixelSize)
{
    PhotoGridViewController::ThumbnailDecoder decoder;
    {
        std::lock_guard lock(decoderMutex);
        decoder = testDecoder;
    }
    return decoder ? decoder(path, maxPixelSize) : gfx::Image::thumbnailFromFile(path, maxPixelSize);
}

// The middle square of a thumbnail, so that every tile is filled without distortion.
gfx::ImageRef middleSquare(const gfx::ImageRef& thumbnail)
{
    if (!thumbnail)
        return nullptr;
    int width = thumbnail->pixelWidth();
    int height = thumbnail->pixelHeight();
    int side = std::min(width, height);
    return thumbnail->cropped(gfx::Rect((width - side) / 2, (height - side) / 2, side, side));
}

}  // namespace

PhotoGridViewController::ThumbnailDecoder
PhotoGridViewController::setThumbnailDecoderForTesting(ThumbnailDecoder decoder)
{
    std::lock_guard lock(decoderMutex);
    std::swap(testDecoder, decoder);
    return decoder;
}

PhotoGridViewController::PhotoGridViewController(std::string libraryRoot, PhotoAlbum album)
    : libraryRoot_(std::move(libraryRoot)), album_(std::move(album)),
      thumbnailQueue_(fnd::DispatchQueue::createSerial("photo thumbnails"))
{
    setTitle(album_.name);
}

PhotoGridViewController::PhotoGridViewController(std::string libraryRoot)
    : PhotoGridViewController(libraryRoot, PhotoAlbum{fnd::Paths::lastPathComponent(libraryRoot), libraryRoot, {}})
{
    needsScan_ = true;
}

PhotoGridViewController::~PhotoGridViewController() { *gone_ = true; }

void PhotoGridViewController::loadView()
{
    ui::ViewController::loadView();
    scroll_ = std::make_shared<ui::ScrollView>(view()->bounds());
    scroll_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    view()->addSubview(scroll_);
    makeTiles();
    navigationItem().setRightBarButtonItem(
        ui::BarButtonItem::make(this, &PhotoGridViewController::cancel, ui::BarButtonSystemItem::Cancel));
}

void PhotoGridViewController::viewWillAppear(bool /*animated*/)
{
    layoutTiles();
    if (!started_ && !needsScan_) {
        started_ = true;
        loadThumbnails();
        return;
    }
    started_ = true;
    PhotoLibrary::scanInBackground(libraryRoot_, [weak = fnd::weakOf(this)](std::vector<PhotoAlbum> albums) {
        if (auto self = weak.lock())
            self->refreshFrom(std::move(albums));
    });
}

// The album again as the scan found it, when its pictures changed (the
// root's own album when the grid was made without one).
void PhotoGridViewController::refreshFrom(std::vector<PhotoAlbum> albums)
{
    const std::string wanted = needsScan_ && !albums.empty() ? albums.front().path : album_.path;
    const auto same =
        std::find_if(albums.begin(), albums.end(), [&wanted](const PhotoAlbum& album) { return album.path == wanted; });
    PhotoAlbum found = same != albums.end() ? std::move(*same) : PhotoAlbum{album_.name, album_.path, {}};
    const auto samePictures = [](const PhotoAlbum& a, const PhotoAlbum& b) {
        return std::equal(a.pictures.begin(), a.pictures.end(), b.pictures.begin(), b.pictures.end(),
                          [](const LibraryPicture& x, const LibraryPicture& y) { return x.path == y.path; });
    };
    if (tiles_.empty() || !samePictures(found, album_))
        showAlbum(std::move(found));
}

void PhotoGridViewController::showAlbum(PhotoAlbum album)
{
    album_ = std::move(album);
    makeTiles();
    layoutTiles();
    loadThumbnails();
}

void PhotoGridViewController::makeTiles()
{
    for (const auto& tile : tiles_)
        tile->removeFromSuperview();
    tiles_.clear();
    ++tilesMade_;
    for (const LibraryPicture& picture : album_.pictures) {
        auto tile = std::make_shared<ui::Button>();
        tile->setAccessibilityLabel(picture.name);
        tile->setBackgroundColor(gfx::Color::gray(0.9f));
        tile->addTarget(this, &PhotoGridViewController::pick, ui::ControlEventTouchUpInside);
        scroll_->addSubview(tile);
        tiles_.push_back(std::move(tile));
    }
}

void PhotoGridViewController::layoutTiles()
{
    ui::Float width = scroll_->bounds().size.width;
    ui::Float side = std::floor((width - kSpacing * (kColumns + 1)) / kColumns);
    for (size_t i = 0; i < tiles_.size(); ++i) {
        ui::Float x = kSpacing + ui::Float(i % kColumns) * (side + kSpacing);
        ui::Float y = kSpacing + ui::Float(i / kColumns) * (side + kSpacing);
        tiles_[i]->setFrame(ui::Rect(x, y, side, side));
    }
    size_t rows = (tiles_.size() + kColumns - 1) / kColumns;
    scroll_->setContentSize(ui::Size{width, kSpacing + ui::Float(rows) * (side + kSpacing)});
}

void PhotoGridViewController::loadThumbnails()
{
    auto weak = fnd::weakOf(this);
    for (size_t i = 0; i < album_.pictures.size(); ++i) {
        thumbnailQueue_->async([weak, gone = gone_, path = album_.pictures[i].path, i, tiles = tilesMade_] {
            if (*gone)
                return;
            gfx::ImageRef thumbnail = middleSquare(decodeThumbnail(path, kThumbnailPixelSize));
            fnd::RunLoop::main().post([weak, thumbnail = std::move(thumbnail), i, tiles] {
                if (auto self = weak.lock())
                    self->showThumbnail(tiles, i, thumbnail);
            });
        });
    }
}

void PhotoGridViewController::showThumbnail(uint64_t tilesMade, size_t index, gfx::ImageRef thumbnail)
{
    if (tilesMade != tilesMade_ || index >= tiles_.size())
        return;
    tiles_[index]->setBackgroundImage(thumbnail ? std::move(thumbnail) : brokenPictureMark());
}

void PhotoGridViewController::pick(ui::Control* tile)
{
    auto* picker = dynamic_cast<ImagePickerController*>(navigationController());
    auto found = std::find_if(tiles_.begin(), tiles_.end(), [tile](const auto& t) { return t.get() == tile; });
    if (!picker || found == tiles_.end())
        return;
    picker->finishPicking(libraryPickInfo(libraryRoot_, album_.pictures[size_t(found - tiles_.begin())].path));
}

void PhotoGridViewController::cancel()
{
    if (auto* picker = dynamic_cast<ImagePickerController*>(navigationController()))
        picker->cancelPicking();
}

}  // namespace svc
