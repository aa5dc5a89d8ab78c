#include "LibraryFixture.h"
#include "PickerScreenTest.h"
#include "RecordingPickerDelegate.h"

#include "services/ImagePickerController.h"
#include "services/LibraryPick.h"
#include "services/PhotoAlbumsViewController.h"
#include "services/PhotoGridViewController.h"

#include "support/TestHome.h"

#include "uikit/PopoverController.h"
#include "uikit/TableViewCell.h"

#include "foundation/FileManager.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"

#include <gtest/gtest.h>

#include <atomic>
#include <condition_variable>
#include <mutex>

namespace {

using services_test::LibraryFixture;
using services_test::RecordingPickerDelegate;
using svc::ImagePickerController;
using svc::PhotoGridViewController;

class LibraryPickerTest : public services_test::PickerScreenTest {
protected:
    std::shared_ptr<ImagePickerController> showPicker(const std::string& root,
                                                      const std::shared_ptr<RecordingPickerDelegate>& delegate)
    {
        auto picker = show(std::make_shared<ImagePickerController>(root));
        picker->setDelegate(delegate);
        return picker;
    }

    PhotoGridViewController* grid(ImagePickerController& picker)
    {
        return dynamic_cast<PhotoGridViewController*>(picker.topViewController());
    }

    ui::Button* tile(PhotoGridViewController& grid, const std::string& name)
    {
        for (const auto& t : grid.tiles()) {
            if (t->accessibilityLabel() == name)
                return t.get();
        }
        ADD_FAILURE() << "no tile " << name;
        return nullptr;
    }

    // The picker's album list once the fixture's two albums are listed.
    svc::PhotoAlbumsViewController* listedAlbums(ImagePickerController& picker)
    {
        auto* albums = dynamic_cast<svc::PhotoAlbumsViewController*>(picker.topViewController());
        EXPECT_TRUE(albums);
        EXPECT_TRUE(albums && waitFor([&] { return albums->albums().size() == 2; }));
        return albums;
    }

    bool allFilled(PhotoGridViewController& grid)
    {
        return std::all_of(grid.tiles().begin(), grid.tiles().end(),
                           [](const auto& t) { return t->currentBackgroundImage() != nullptr; });
    }
};

TEST_F(LibraryPickerTest, AlbumsThenTheGridThenAPickWithTheUndecodedFileAndURL)
{
    LibraryFixture fixture;
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto picker = showPicker(fixture.root, delegate);
    auto* albums = listedAlbums(*picker);
    ASSERT_TRUE(albums);
    ASSERT_EQ(albums->tableView()->numberOfRowsInSection(0), 2);
    auto rootRow = albums->tableView()->cellForRowAtIndexPath({0, 0});
    ASSERT_TRUE(rootRow);
    EXPECT_EQ(rootRow->detailTextLabel()->text(), "2");
    EXPECT_EQ(albums->tableView()->cellForRowAtIndexPath({0, 1})->textLabel()->text(), "sub");

    ASSERT_TRUE(driver.tap(rootRow.get()));
    settle();
    PhotoGridViewController* rootGrid = grid(*picker);
    ASSERT_TRUE(rootGrid);
    ASSERT_TRUE(waitFor([&] { return allFilled(*rootGrid); }));
    EXPECT_EQ(tile(*rootGrid, "broken.jpg")->currentBackgroundImage(), svc::brokenPictureMark());
    EXPECT_NE(tile(*rootGrid, "a.jpg")->currentBackgroundImage(), svc::brokenPictureMark());

    ASSERT_TRUE(driver.tap(tile(*rootGrid, "a.jpg")));
    settle();
    ASSERT_EQ(delegate->picks.size(), 1u);
    const svc::ImagePickerInfo& pick = delegate->picks[0];
    // The file is handed over undecoded: the delegate decodes it at its size.
    EXPECT_FALSE(pick.originalImage);
    EXPECT_EQ(pick.originalImageFile, fixture.path("a.jpg"));
    ASSERT_TRUE(pick.referenceURL);
    EXPECT_EQ(pick.referenceURL->absoluteString(), "file://" + fixture.path("a.jpg"));
    EXPECT_TRUE(pick.mediaMetadata.isNull());

    ASSERT_TRUE(driver.tap(tile(*rootGrid, "broken.jpg")));
    settle();
    ASSERT_EQ(delegate->picks.size(), 2u);
    EXPECT_FALSE(delegate->picks[1].originalImage);

    EXPECT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegate->cancels, 1);
    EXPECT_EQ(delegate->picks.size(), 2u);
}

// A delegate that does not answer, or none at all: Cancel closes the picker
// however it is shown, in a popover or presented modally, on either page.
TEST_F(LibraryPickerTest, WithoutAnAnswerCancelClosesThePickerFromItsPopoverOrItsModalScreen)
{
    LibraryFixture fixture;
    struct Case {
        const char* what;
        bool inPopover;
        bool withDelegate;
        bool inTheAlbum;
    } cases[] = {
        {"popover, no delegate", true, false, false},
        {"popover, silent delegate, album grid", true, true, true},
        {"modal, no delegate, album grid", false, false, true},
        {"modal, silent delegate", false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        auto root = show(std::make_shared<ui::ViewController>());
        auto picker = std::make_shared<ImagePickerController>(fixture.root);
        auto silent = std::make_shared<svc::ImagePickerControllerDelegate>();
        if (c.withDelegate)
            picker->setDelegate(silent);
        auto popover = std::make_shared<ui::PopoverController>(picker);
        if (c.inPopover)
            popover->presentPopoverFromRect(ui::Rect(46, 0, 35, 55), root->view().get(), ui::PopoverArrowDirectionUp,
                                            false);
        else
            root->presentViewController(picker, false);
        settle();
        if (c.inTheAlbum) {
            auto* albums = listedAlbums(*picker);
            ASSERT_TRUE(albums);
            driver.window().layoutIfNeeded();
            ASSERT_TRUE(driver.tap(albums->tableView()->cellForRowAtIndexPath({0, 0}).get()));
            settle();
            ASSERT_TRUE(grid(*picker));
        }
        ASSERT_TRUE(tapTitled("Cancel"));
        settle();
        EXPECT_FALSE(popover->isPopoverVisible());
        EXPECT_TRUE(ui::PopoverController::visiblePopovers().empty());
        EXPECT_FALSE(root->presentedViewController());
        EXPECT_FALSE(picker->view()->window()) << "the picker is off the screen";
    }
}

// A picture put into the folder while the picker was away shows when its
// grid appears again; one taken away goes.
TEST_F(LibraryPickerTest, TheGridShowsThePicturesTheFolderHoldsEachTimeItAppears)
{
    LibraryFixture fixture;
    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto picker = showPicker(fixture.root, delegate);
    auto* albums = listedAlbums(*picker);
    ASSERT_TRUE(albums);
    ASSERT_TRUE(driver.tap(albums->tableView()->cellForRowAtIndexPath({0, 0}).get()));
    settle();
    PhotoGridViewController* rootGrid = grid(*picker);
    ASSERT_TRUE(rootGrid);
    ASSERT_TRUE(waitFor([&] { return rootGrid->tiles().size() == 2 && allFilled(*rootGrid); }));

    const auto jpeg = fnd::FileManager::readFile(fixture.path("a.jpg"));
    ASSERT_TRUE(jpeg);
    services_test::writeBytes(fixture.path("new.jpg"), jpeg.value());
    ASSERT_TRUE(fnd::FileManager::removeItem(fixture.path("broken.jpg")));
    rootGrid->viewWillAppear(false);  // as when the picker is shown again
    const auto names = [&] {
        std::vector<std::string> shown;
        for (const auto& t : rootGrid->tiles())
            shown.push_back(t->accessibilityLabel());
        std::sort(shown.begin(), shown.end());
        return shown;
    };
    EXPECT_TRUE(waitFor([&] { return names() == std::vector<std::string>{"a.jpg", "new.jpg"}; })) << names().size();
    ASSERT_TRUE(waitFor([&] { return allFilled(*rootGrid); }));

    ASSERT_TRUE(driver.tap(tile(*rootGrid, "new.jpg")));
    settle();
    ASSERT_EQ(delegate->picks.size(), 1u);
    EXPECT_EQ(delegate->picks[0].originalImageFile, fixture.path("new.jpg"));
}

// A PNG signature and a header chunk (with its right CRC) claiming a size no
// picture here may have; no pixel data follows.
fnd::Data pngClaiming(uint32_t width, uint32_t height)
{
    fnd::Data png{0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n', 0, 0, 0, 13};
    fnd::Data chunk{'I', 'H', 'D', 'R'};
    for (uint32_t value : {width, height})
        for (int shift = 24; shift >= 0; shift -= 8)
            chunk.push_back(uint8_t(value >> shift));
    chunk.insert(chunk.end(), {8, 2, 0, 0, 0});
    uint32_t crc = 0xffffffff;
    for (uint8_t byte : chunk) {
        crc ^= byte;
        for (int bit = 0; bit < 8; ++bit)
            crc = (crc >> 1) ^ (0xedb88320 & (0u - (crc & 1)));
    }
    crc ^= 0xffffffff;
    png.insert(png.end(), chunk.begin(), chunk.end());
    for (int shift = 24; shift >= 0; shift -= 8)
        png.push_back(uint8_t(crc >> shift));
    return png;
}

TEST_F(LibraryPickerTest, HostilePicturesShowTheBrokenMarkAndReplyWithoutAnImage)
{
    LibraryFixture fixture;
    std::string root = testing_support::makeTempFolder("hostile");
    auto whole = fnd::FileManager::readFile(fixture.path("a.jpg"));
    ASSERT_TRUE(whole.ok());
    services_test::writeBytes(root + "/truncated.jpg", fnd::Data(whole->begin(), whole->begin() + whole->size() / 2));
    services_test::writeBytes(root + "/giant.png", pngClaiming(100'000, 100'000));

    auto delegate = std::make_shared<RecordingPickerDelegate>();
    auto picker = showPicker(root, delegate);
    picker->setSourceType(ImagePickerController::SourceType::SavedPhotosAlbum);
    settle();
    PhotoGridViewController* album = grid(*picker);
    ASSERT_TRUE(album);
    ASSERT_TRUE(waitFor([&] { return album->tiles().size() == 2 && allFilled(*album); }));
    for (const char* name : {"truncated.jpg", "giant.png"}) {
        SCOPED_TRACE(name);
        EXPECT_EQ(tile(*album, name)->currentBackgroundImage(), svc::brokenPictureMark());
        ASSERT_TRUE(driver.tap(tile(*album, name)));
        settle();
        ASSERT_FALSE(delegate->picks.empty());
        EXPECT_FALSE(delegate->picks.back().originalImage);
        EXPECT_TRUE(delegate->picks.back().referenceURL);
    }
    EXPECT_EQ(delegate->picks.size(), 2u);
}

// Holds every thumbnail decode until released, and notes where each ran.
class HeldDecoder {
public:
    HeldDecoder()
    {
        previous_ = PhotoGridViewController::setThumbnailDecoderForTesting([this](const std::string&, int size) {
            std::unique_lock lock(mutex_);
            released_.wait(lock, [this] { return open_; });
            ++decoded_;
            onMainThread_ = onMainThread_ || fnd::Thread::isMainThread();
            return gfx::Image::make(services_test::solidBitmap(size, size, 0x204080));
        });
    }
    ~HeldDecoder()
    {
        release();
        PhotoGridViewController::setThumbnailDecoderForTesting(previous_);
    }
    void release()
    {
        std::lock_guard lock(mutex_);
        open_ = true;
        released_.notify_all();
    }
    int decoded()
    {
        std::lock_guard lock(mutex_);
        return decoded_;
    }
    bool anyOnMainThread()
    {
        std::lock_guard lock(mutex_);
        return onMainThread_;
    }

private:
    std::mutex mutex_;
    std::condition_variable released_;
    bool open_ = false;
    int decoded_ = 0;
    bool onMainThread_ = false;
    PhotoGridViewController::ThumbnailDecoder previous_;
};

TEST_F(LibraryPickerTest, TheGridShowsBeforeAnyThumbnailAndFillsAsTheyComeOffTheMainThread)
{
    svc::PhotoAlbum album{"Many", "/nowhere", {}};
    for (int i = 0; i < 200; ++i)
        album.pictures.push_back({"/nowhere/p" + std::to_string(i) + ".jpg", "p" + std::to_string(i) + ".jpg", {}});
    HeldDecoder decoder;
    auto navigation =
        show(std::make_shared<ui::NavigationController>(std::make_shared<PhotoGridViewController>("/nowhere", album)));
    auto* grid = dynamic_cast<PhotoGridViewController*>(navigation->topViewController());
    ASSERT_TRUE(grid);

    ASSERT_EQ(grid->tiles().size(), 200u);
    EXPECT_EQ(decoder.decoded(), 0);
    const ui::Rect first = grid->tiles()[0]->frame();
    EXPECT_GT(first.size.width, 0);
    EXPECT_EQ(first.size.width, first.size.height);
    EXPECT_EQ(grid->tiles()[3]->frame().origin.y, first.origin.y) << "four to a row";
    EXPECT_GT(grid->tiles()[4]->frame().origin.y, first.origin.y);
    EXPECT_EQ(grid->tiles()[4]->frame().origin.x, first.origin.x);
    EXPECT_TRUE(std::none_of(grid->tiles().begin(), grid->tiles().end(),
                             [](const auto& t) { return t->currentBackgroundImage() != nullptr; }));

    decoder.release();
    EXPECT_TRUE(waitFor([&] { return allFilled(*grid); }));
    EXPECT_EQ(decoder.decoded(), 200);
    EXPECT_FALSE(decoder.anyOnMainThread());
}

}  // namespace
