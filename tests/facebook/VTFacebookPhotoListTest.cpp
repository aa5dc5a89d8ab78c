#include "facebook/picker/VTFacebookPhotoListController.h"
#include "facebook/picker/VTFacebookPhotosController.h"
#include "facebook/picker/VTRotationSnapshots.h"

#include "PhotoPickerTestSupport.h"

#include "facebook/requests/FCRequestConnection.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/AlertView.h"

#include "foundation/Paths.h"

#include <gtest/gtest.h>

#include <algorithm>

namespace {

using namespace photo_picker_test;

using VTFacebookPhotoListTest = PhotoGridTest;

TEST_F(VTFacebookPhotoListTest, LoadsTheAlbumBehindTheOverlayAndShowsTheThumbnailsClosestToTheTiles)
{
    const std::string album = FacebookFakeService::kPhotoAlbumID;
    fake->holdReplies(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(album));
    auto grid = openAlbum(album);
    EXPECT_EQ(grid->title(), "Holiday");
    EXPECT_EQ(grid->albumID(), album);
    ASSERT_TRUE(VTWaitingLock::overlay());
    EXPECT_EQ(VTWaitingLock::overlay()->superview(), navigation->view().get()) << "the bar is covered too";
    EXPECT_EQ(grid->gridView()->alpha(), 0);
    EXPECT_EQ(grid->gridView()->numberOfCells(), 0u);
    ASSERT_TRUE(waitFor([&] {
        return fake->heldReplies(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(album)) == 1;
    }));
    const auto requests =
        fake->requestsTo(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(album));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query.front(), (std::pair<std::string, std::string>{"limit", "0"}));

    fake->releaseReplies(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(album));
    ASSERT_TRUE(waitFor([&] { return grid->photos().has_value(); })) << fake->log();
    settle();
    EXPECT_FALSE(VTWaitingLock::overlay());
    EXPECT_EQ(grid->gridView()->alpha(), 1);
    EXPECT_EQ(grid->gridView()->numberOfCells(), FacebookFakeService::kAlbumPhotoIDs.size());
    EXPECT_NEAR(grid->gridView()->cellSize().width, 230.4f, 1e-3f);
    EXPECT_EQ(grid->gridView()->orientation(), 0);

    ASSERT_TRUE(waitFor([&] { return everyVisibleCellShowsItsPicture(*grid); })) << fake->log();
    for (const auto& cell : grid->gridView()->visibleCells()) {
        const std::string id = FacebookFakeService::kAlbumPhotoIDs[cell->index()];
        SCOPED_TRACE(id);
        EXPECT_EQ(cell->reuseIdentifier(), VTFacebookPhotoListController::kCellIdentifier);
        EXPECT_EQ(picture(*cell)->contentMode(), ui::ContentMode::ScaleAspectFill);
        EXPECT_EQ(spinner(*cell)->style(), ui::ActivityIndicatorViewStyle::WhiteLarge);
        EXPECT_EQ(quarterColours(*picture(*cell)->image()), FacebookFakeService::photoPattern(id));
        for (const auto& size : FacebookFakeService::kPhotoSizes)
            EXPECT_EQ(photoHits(id, size), size.width == kThumbnail.width ? 1 : 0) << size.width;
        EXPECT_TRUE(fnd::FileManager::fileExists(grid->tempPath() + "/" + id)) << "kept for the browser";
    }

    // Back from another screen: nothing is asked again.
    push(std::make_shared<ui::ViewController>());
    navigation->popViewControllerAnimated(true);
    settle();
    driver.runUntilIdle();
    EXPECT_FALSE(VTWaitingLock::overlay());
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(album)), 1);
    EXPECT_EQ(photoHits(FacebookFakeService::kAlbumPhotoIDs[0], kThumbnail), 1);
}

TEST_F(VTFacebookPhotoListTest, AnEmptyAlbumIsAnEmptyGridWithoutAnAlert)
{
    auto grid = loadedAlbum(FacebookFakeService::kEmptyAlbumID);
    EXPECT_TRUE(isOnTop(*grid));
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_EQ(grid->gridView()->numberOfCells(), 0u);
    EXPECT_TRUE(grid->gridView()->visibleCells().empty());
    EXPECT_EQ(grid->gridView()->alpha(), 1);
}

TEST_F(VTFacebookPhotoListTest, APhotosFailureSaysSoAndGoesBack)
{
    struct Case {
        const char* name;
        std::string album;
        FacebookFakeService::Reply reply;
        bool heldPastTheTimeOut;
    };
    FacebookFakeService::Reply reset, cut, held;
    reset.resetAfter = 5;
    cut.cutAfter = 5;
    held.hold = true;
    const Case cases[] = {
        {"500", FacebookFakeService::kFailingAlbumID, {}, false},
        {"reset", FacebookFakeService::kPhotoAlbumID, reset, false},
        {"cut short", FacebookFakeService::kPhotoAlbumID, cut, false},
        {"held past the time-out", FacebookFakeService::kPhotoAlbumID, held, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        fake->script(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(c.album), c.reply);
        auto grid = openAlbum(c.album);
        if (c.heldPastTheTimeOut) {
            ASSERT_TRUE(waitFor([&] {
                return fake->heldReplies(FacebookFakeService::kGraphName,
                                         FacebookFakeService::albumPhotosPath(c.album)) == 1;
            }));
            driver.advance(FCRequestConnection::kDefaultTimeout + 1);
        }
        ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; })) << fake->log();
        EXPECT_EQ(alertText(driver.visibleAlert()), "Error / Could not load photos / OK");
        settle();
        EXPECT_FALSE(VTWaitingLock::overlay());
        EXPECT_FALSE(isOnTop(*grid)) << "back on the album list";
        EXPECT_EQ(handed->calls, 0);
        ASSERT_TRUE(driver.pressAlertButton("OK"));
        settle();
        fake->releaseReplies(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(c.album));
    }
}

TEST_F(VTFacebookPhotoListTest, OnlyWellFormedPhotosAreListed)
{
    const std::string album = "5191";
    struct Case {
        const char* name;
        std::string body;
        std::vector<std::string> ids;
    };
    const Case cases[] = {
        {"data a string", R"({"data": "photos"})", {}},
        {"no data", R"({"paging": {}})", {}},
        {"malformed elements",
         R"({"data": [null, 12, {"name": "no id"}, {"id": 7}, {"id": "7001", "images": "none"},)"
         R"( {"id": "7002", "images": [{"width": "130", "height": 97, "source": "x"}]}]})",
         {"7001", "7002"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        scriptAlbumBody(album, c.body);
        auto grid = loadedAlbum(album);
        EXPECT_TRUE(isOnTop(*grid));
        EXPECT_FALSE(driver.visibleAlert());
        std::vector<std::string> ids;
        for (const auto& photo : *grid->photos())
            ids.push_back(photo.stringForKey("id").value_or("?"));
        EXPECT_EQ(ids, c.ids);
        EXPECT_EQ(grid->gridView()->numberOfCells(), c.ids.size());
        // Photos without a usable address keep their spinners.
        for (const auto& cell : grid->gridView()->visibleCells())
            EXPECT_TRUE(spinner(*cell)->isAnimating());
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(VTFacebookPhotoListTest, ABadThumbnailLeavesTheSpinnerAndTheNextShowingFetchesAgain)
{
    const std::string album = "5192";
    const std::string missing = FacebookFakeService::kMissingPicturePath;
    const std::string reset = FacebookFakeService::kResetPicturePath;
    FacebookFakeService::Reply cut;
    cut.cutAfter = 40;
    fake->script(FacebookFakeService::kPictureCDNName, "/cut.png", cut);
    FacebookFakeService::Reply huge;
    huge.contentType = "image/png";
    // A PNG header claiming 100 000 x 100 000 pixels, and nothing after it.
    huge.body = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0\0\0\0\0", 33);
    fake->script(FacebookFakeService::kPictureCDNName, "/huge.png", huge);
    scriptAlbum(album,
                {photoObject(0, missing), photoObject(1, reset), photoObject(2, "/cut.png"),
                 photoObject(3, "/huge.png"), photoObject(4)});
    auto grid = loadedAlbum(album);
    ASSERT_TRUE(waitFor([&] { return visibleCell(*grid, 4) && showsPicture(*visibleCell(*grid, 4)); })) << fake->log();
    ASSERT_TRUE(waitFor([&] { return grid->activeDownloads().empty(); })) << fake->log();
    for (unsigned index = 0; index < 4; ++index) {
        SCOPED_TRACE(index);
        auto cell = visibleCell(*grid, index);
        ASSERT_TRUE(cell);
        EXPECT_FALSE(showsPicture(*cell));
        EXPECT_TRUE(spinner(*cell)->isAnimating());
        EXPECT_FALSE(fnd::FileManager::fileExists(grid->tempPath() + "/70" + std::to_string(100 + index)))
            << "nothing stored that does not decode";
    }
    EXPECT_EQ(centreColour(*picture(*visibleCell(*grid, 4))->image()), colourOf(4));

    grid->gridView()->reloadData();
    ASSERT_TRUE(waitFor([&] { return fake->hitCount(FacebookFakeService::kPictureCDNName, missing) == 2; }));
    ASSERT_TRUE(waitFor([&] { return grid->activeDownloads().empty(); })) << fake->log();
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName, "/huge.png"), 2);
}

TEST_F(VTFacebookPhotoListTest, ACellBackDuringItsDownloadWaitsForItWithoutASecondOne)
{
    const std::string album = "5193";
    const std::string held = FacebookFakeService::kHeldPicturePath;
    std::vector<fnd::Value> photos{photoObject(0, held)};
    for (size_t i = 1; i < 30; ++i)
        photos.push_back(photoObject(i));
    scriptAlbum(album, photos);
    auto grid = loadedAlbum(album);
    ASSERT_TRUE(waitFor([&] { return fake->heldReplies(FacebookFakeService::kPictureCDNName, held) == 1; }));
    ASSERT_TRUE(visibleCell(*grid, 0));
    EXPECT_TRUE(spinner(*visibleCell(*grid, 0))->isAnimating());

    scrollTo(*grid, 600);
    EXPECT_FALSE(visibleCell(*grid, 0));
    scrollTo(*grid, 0);
    ASSERT_TRUE(visibleCell(*grid, 0));
    ASSERT_TRUE(waitFor([&] { return showsPicture(*visibleCell(*grid, 1)); }));
    EXPECT_TRUE(spinner(*visibleCell(*grid, 0))->isAnimating());
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName, held), 1);
    ASSERT_TRUE(waitFor([&] { return grid->activeDownloads().size() == 1; })) << "the held one alone";
    EXPECT_TRUE(grid->activeDownloads().count("70100"));

    fake->releaseReplies(FacebookFakeService::kPictureCDNName, held);
    ASSERT_TRUE(waitFor([&] { return showsPicture(*visibleCell(*grid, 0)); })) << fake->log();
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName, held), 1);
}

TEST_F(VTFacebookPhotoListTest, ConfigureCellFadesInOnlyAPictureThatWasHidden)
{
    auto grid = loadedAlbum(FacebookFakeService::kEmptyAlbumID);
    VTGridViewCellRef cell = grid->gridView(*grid->gridView(), 0);
    ASSERT_TRUE(cell);
    const auto shown = [&] { return picture(*cell)->layer().presentation().opacity; };
    const gfx::ImageRef red = ui_test::solidImage(20, 20, 0xffff0000);
    EXPECT_EQ(cell->frame().size, (ui::Size{230.4f, 230.4f}));
    EXPECT_EQ(picture(*cell)->alpha(), 0);
    EXPECT_TRUE(spinner(*cell)->isAnimating());

    struct Case {
        const char* name;
        bool hiddenFirst;
        bool animated;
        bool fades;
    };
    for (const Case& c : {Case{"hidden, animated", true, true, true}, Case{"hidden, not animated", true, false, false},
                          Case{"shown, animated", false, true, false}}) {
        SCOPED_TRACE(c.name);
        ConfigureCell(*cell, c.hiddenFirst ? nullptr : red, false);
        settle();
        ConfigureCell(*cell, red, c.animated);
        EXPECT_EQ(picture(*cell)->image(), red);
        EXPECT_FALSE(spinner(*cell)->isAnimating());
        EXPECT_EQ(picture(*cell)->alpha(), 1);
        driver.advance(VTFacebookPhotoListController::kFadeDuration / 2);
        if (c.fades) {
            EXPECT_GT(shown(), 0.1f);
            EXPECT_LT(shown(), 0.9f);
        } else {
            EXPECT_EQ(shown(), 1);
        }
        settle();
        EXPECT_EQ(shown(), 1);
    }
    ConfigureCell(*cell, nullptr, true);
    EXPECT_EQ(picture(*cell)->alpha(), 0);
    EXPECT_TRUE(spinner(*cell)->isAnimating());
}

TEST_F(VTFacebookPhotoListTest, ATapOnATileOpensTheBrowserThereAndATapBetweenTilesNothing)
{
    auto grid = loadedAlbum(FacebookFakeService::kPhotoAlbumID);
    const ui::Point origin = grid->gridView()->convertPointToView(ui::Point{0, 0}, nullptr);
    driver.tap(ui::Point{origin.x + 260, origin.y + 100});
    settle();
    EXPECT_TRUE(isOnTop(*grid));

    driver.tap(ui::Point{origin.x + 300, origin.y + 100});
    settle();
    auto* browser = dynamic_cast<VTFacebookPhotosController*>(navigation->topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->index(), 1);
    EXPECT_EQ(browser->title(), "Holiday");
    EXPECT_EQ(browser->previewsPath(), grid->tempPath());
    EXPECT_EQ(browser->photos().size(), grid->photos()->size());
    EXPECT_EQ(browser->callback(), grid->callback()) << "one picker, one callback";
}

TEST_F(VTFacebookPhotoListTest, RotationCrossFadesBetweenPicturesOfTheTwoLayouts)
{
    auto grid = loadedAlbum(FacebookFakeService::kPhotoAlbumID);
    ui::View& view = *grid->view();
    grid->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.4);
    auto before = grid->snapshotBeforeRotation();
    ASSERT_TRUE(before);
    EXPECT_EQ(view.subviews().back(), before) << "over the view";
    EXPECT_EQ(before->frame(), view.bounds());
    ASSERT_TRUE(before->image());
    EXPECT_EQ(before->image()->size(), gfx::Size(view.bounds().width(), view.bounds().height()));

    grid->willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.4);
    auto after = grid->snapshotAfterRotation();
    ASSERT_TRUE(after);
    ASSERT_GE(view.subviews().size(), 2u);
    EXPECT_EQ(view.subviews()[view.subviews().size() - 2], after) << "just below the first";
    EXPECT_EQ(before->alpha(), 0);
    EXPECT_EQ(after->alpha(), 1);

    grid->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_FALSE(grid->snapshotBeforeRotation());
    EXPECT_FALSE(grid->snapshotAfterRotation());
    EXPECT_FALSE(before->superview());
    EXPECT_FALSE(after->superview());
    EXPECT_FALSE(CaptureSnapshotOfView(nullptr)->image()) << "no view, no picture";
}

}  // namespace
