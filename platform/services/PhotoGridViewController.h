#pragma once

#include "services/PhotoLibrary.h"

#include "graphics/Image.h"

#include "uikit/Button.h"
#include "uikit/ScrollView.h"
#include "uikit/ViewController.h"

#include "foundation/DispatchQueue.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace svc {

// An album's pictures as square thumbnails, four to a row, newest first.
// The grid shows at once with empty tiles; the thumbnails are decoded on a
// background queue and each tile is filled on the main thread as its
// thumbnail comes. A picture that does not decode shows the broken-picture
// mark. Tapping a tile answers the picker with that picture.
class PhotoGridViewController : public ui::ViewController {
public:
    static constexpr int kColumns = 4;
    static constexpr ui::Float kSpacing = 4;
    // Pixels on the longer side of a thumbnail (tiles are about 75 points,
    // drawn sharp on a double-density screen).
    static constexpr int kThumbnailPixelSize = 150;

    // How a thumbnail is made: gfx::Image::thumbnailFromFile unless a test
    // puts another in place (null: the usual again). Returns the previous one.
    using ThumbnailDecoder = std::function<gfx::ImageRef(const std::string& path, int maxPixelSize)>;
    static ThumbnailDecoder setThumbnailDecoderForTesting(ThumbnailDecoder decoder);

    PhotoGridViewController(std::string libraryRoot, PhotoAlbum album);
    // The library folder's own pictures, scanned (off the main thread) when
    // the grid first appears. Every later appearance scans again, so that a
    // picture added to or removed from the folder meanwhile shows.
    explicit PhotoGridViewController(std::string libraryRoot);
    ~PhotoGridViewController() override;

    const PhotoAlbum& album() const { return album_; }
    // The tile of each picture, in the album's order.
    const std::vector<std::shared_ptr<ui::Button>>& tiles() const { return tiles_; }

    void loadView() override;
    void viewWillAppear(bool animated) override;

private:
    void showAlbum(PhotoAlbum album);
    void refreshFrom(std::vector<PhotoAlbum> albums);
    void makeTiles();
    void layoutTiles();
    void loadThumbnails();
    void showThumbnail(uint64_t tilesMade, size_t index, gfx::ImageRef thumbnail);
    void pick(ui::Control* tile);
    void cancel();

    std::string libraryRoot_;
    PhotoAlbum album_;
    std::shared_ptr<ui::ScrollView> scroll_;
    std::vector<std::shared_ptr<ui::Button>> tiles_;
    std::shared_ptr<fnd::DispatchQueue> thumbnailQueue_;
    // Set when the screen goes, so queued decodes it no longer needs are skipped.
    std::shared_ptr<std::atomic<bool>> gone_ = std::make_shared<std::atomic<bool>>(false);
    bool needsScan_ = false;
    bool started_ = false;
    // Counts the sets of tiles made: a thumbnail decoded for an earlier set
    // is not put on a tile of the new one.
    uint64_t tilesMade_ = 0;
};

}  // namespace svc
