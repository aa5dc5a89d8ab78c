// The photo grid's file reads on its own queue, against the main thread's
// scrolling, reloading and leaving. Also run under ThreadSanitizer.

#include "facebook/picker/VTFacebookPhotoListController.h"
#include "facebook/picker/VTFacebookPhotosController.h"

#include "PhotoPickerTestSupport.h"

#include <gtest/gtest.h>

#include <condition_variable>
#include <mutex>

namespace {

using namespace photo_picker_test;

// Keeps a serial queue busy until released.
class QueueGate {
public:
    void hold(fnd::DispatchQueue& queue)
    {
        queue.async([this] {
            std::unique_lock lock(mutex_);
            opened_.wait(lock, [this] { return open_; });
        });
    }
    void release()
    {
        {
            std::lock_guard lock(mutex_);
            open_ = true;
        }
        opened_.notify_all();
    }
    ~QueueGate() { release(); }

private:
    std::mutex mutex_;
    std::condition_variable opened_;
    bool open_ = false;
};

class VTFacebookPhotoListQueueTest : public PhotoGridTest {
protected:
    // 30 photos: the first 20 (the first screenful) in their own colours,
    // the rest behind the held picture. Each also lists a preview, larger
    // and first as the service lists sizes, at an address of its own: the
    // browser fetches that one, so a thumbnail's hits are the grid's alone.
    std::shared_ptr<VTFacebookPhotoListController> gridWithTheFirstScreenfulStored()
    {
        std::vector<fnd::Value> photos;
        for (size_t i = 0; i < 30; ++i)
            photos.push_back(withPreview(photoObject(i, i < 20 ? "" : FacebookFakeService::kHeldPicturePath), i));
        scriptAlbum(kAlbum, photos);
        auto grid = loadedAlbum(kAlbum);
        EXPECT_TRUE(waitFor([&] { return everyVisibleCellShowsItsPicture(*grid); })) << fake->log();
        return grid;
    }
    fnd::Value withPreview(fnd::Value photo, size_t i) const
    {
        fnd::Value preview = fnd::Value::dictionary();
        preview.set("width", kPreview.width);
        preview.set("height", kPreview.height);
        preview.set("source", pictureURL(previewPath(i)));
        fnd::Value images = fnd::Value::array({preview});
        for (const fnd::Value& entry : photo["images"].arrayValue())
            images.append(entry);
        photo.set("images", images);
        return photo;
    }
    static std::string previewPath(size_t i)
    {
        return FacebookFakeService::pngPath(kPreview.width, kPreview.height, colourOf(i));
    }
    static void expectOwnColour(const VTGridViewCell& cell)
    {
        SCOPED_TRACE(cell.index());
        ASSERT_TRUE(picture(cell)->image());
        EXPECT_EQ(centreColour(*picture(cell)->image()), colourOf(cell.index()));
    }

    static constexpr const char* kAlbum = "5194";
};

TEST_F(VTFacebookPhotoListQueueTest, ATileReusedBeforeItsFileWasReadShowsOnlyItsCurrentPhoto)
{
    auto grid = gridWithTheFirstScreenfulStored();
    QueueGate gate;
    gate.hold(*grid->ioqueue());
    // Every tile asks for its file again, then 0 to 7 go to 20 to 27 before any file is read.
    grid->gridView()->reloadData();
    scrollTo(*grid, 600);
    gate.release();

    ASSERT_TRUE(waitFor([&] {
        return fake->heldReplies(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath) > 0;
    })) << fake->log();
    ASSERT_TRUE(waitFor([&] {
        for (unsigned index = 8; index < 20; ++index)
            if (!visibleCell(*grid, index) || !showsPicture(*visibleCell(*grid, index)))
                return false;
        return true;
    }));
    driver.runUntilIdle();
    for (const auto& cell : grid->gridView()->visibleCells()) {
        if (cell->index() < 20) {
            expectOwnColour(*cell);
            continue;
        }
        SCOPED_TRACE(cell->index());
        EXPECT_EQ(picture(*cell)->alpha(), 0) << "not the picture of the photo it showed before";
        EXPECT_TRUE(spinner(*cell)->isAnimating());
    }
    fake->releaseReplies(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath);
}

TEST_F(VTFacebookPhotoListQueueTest, AGridPoppedWhileItsQueueIsHeldIsCalledNoMore)
{
    auto grid = gridWithTheFirstScreenfulStored();
    std::shared_ptr<fnd::DispatchQueue> queue = grid->ioqueue();
    QueueGate gate;
    gate.hold(*queue);
    grid->gridView()->reloadData();
    scrollTo(*grid, 600);
    std::weak_ptr<VTFacebookPhotoListController> gone = grid;
    navigation->popViewControllerAnimated(true);
    settle();
    grid.reset();
    EXPECT_TRUE(gone.expired());

    gate.release();
    queue->sync([] {});
    driver.runUntilIdle();
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName, FacebookFakeService::kHeldPicturePath), 0)
        << "no download for a grid that has gone";
}

TEST_F(VTFacebookPhotoListQueueTest, ScrollingWhileTheQueueReadsShowsEachTileItsOwnPhoto)
{
    auto grid = gridWithTheFirstScreenfulStored();
    for (int pass = 0; pass < 5; ++pass) {
        grid->gridView()->reloadData();
        for (ui::Float y : {97.0f, 251.0f, 0.0f, 180.0f, 0.0f}) {
            scrollTo(*grid, y);
            driver.runUntilIdle();
        }
    }
    // The browser reads the photos too, while the queue still has files to read.
    grid->gridView()->reloadData();
    grid->gridView(*grid->gridView(), 0, ui::Point{0, 0}, 1);
    grid->ioqueue()->sync([] {});
    settle();
    ASSERT_TRUE(dynamic_cast<VTFacebookPhotosController*>(navigation->topViewController()));
    navigation->popViewControllerAnimated(false);
    settle();
    ASSERT_TRUE(waitFor([&] { return everyVisibleCellShowsItsPicture(*grid); }));
    for (const auto& cell : grid->gridView()->visibleCells())
        expectOwnColour(*cell);
    for (size_t i = 0; i < 20; ++i)
        EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName,
                                 FacebookFakeService::pngPath(kThumbnail.width, kThumbnail.height, colourOf(i))),
                  1)
            << "read from the folder after the first time";
}

}  // namespace
