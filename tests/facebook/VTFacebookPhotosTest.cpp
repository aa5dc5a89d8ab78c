#include "facebook/picker/VTFacebookPhotosController.h"

#include "PhotoPickerTestSupport.h"

#include "uikit/BarButtonItem.h"
#include "uikit/NavigationBar.h"

#include "network/URLErrors.h"

#include "support/LogCapture.h"
#include "support/loopback/LoopbackServer.h"

#include <gtest/gtest.h>

#include <set>

namespace {

using namespace photo_picker_test;

class VTFacebookPhotosTest : public PhotoPickerTest {
protected:
    std::shared_ptr<VTFacebookPhotosController> openBrowser(std::vector<FCGraphObject> photos, int index)
    {
        return push(VTFacebookPhotosController::controllerWithPhotos(
            std::move(photos), VTFacebookImagePickerBaseController::tempPath(kListClass), index, recordingCallback()));
    }
    // A PNG of one colour stored under the id in a class's folder.
    static gfx::ImageRef storePicture(const char* className, const std::string& id, uint32_t rgb)
    {
        gfx::ImageRef image = ui_test::solidImage(40, 30, 0xff000000u | rgb);
        auto png = image->pngRepresentation();
        EXPECT_TRUE(png.ok());
        EXPECT_TRUE(VTFacebookImagePickerBaseController::saveTempData(
            &png.value(), id, VTFacebookImagePickerBaseController::tempPath(className)));
        return image;
    }
    static std::set<int> indicesOf(const VTFacebookPhotosController::PageSet& pages)
    {
        std::set<int> indices;
        for (const auto& page : pages)
            indices.insert(page->index());
        return indices;
    }
    static std::shared_ptr<VTScrollViewPage> pageAt(const VTFacebookPhotosController& browser, int index)
    {
        for (const auto& page : browser.visiblePages())
            if (page->index() == index)
                return page;
        return nullptr;
    }
    static void scrollTo(VTFacebookPhotosController& browser, ui::Float x)
    {
        browser.scrollView()->setContentOffset(ui::Point{x, 0});
    }
    int fullSizeHits(const std::string& id) const { return photoHits(id, kFullSize); }
    std::string fullSizePath(const std::string& id) const
    {
        return FacebookFakeService::photoImagePath(id, kFullSize.width, kFullSize.height);
    }
    // Presses Done and waits until the full size has been fetched and handled.
    void doneAndWait(VTFacebookPhotosController& browser)
    {
        const int calls = handed->calls;
        browser.done();
        EXPECT_TRUE(waitFor([&] { return handed->calls > calls || driver.visibleAlert(); })) << fake->log();
        settle();
    }
};

TEST_F(VTFacebookPhotosTest, LaysThePhotosOutSideBySideFromTheStartingOne)
{
    auto browser = openBrowser(listedAlbum(), 1);
    EXPECT_EQ(browser->index(), 1);
    const ui::Size size = browser->scrollView()->frame().size;
    EXPECT_EQ(browser->scrollView()->contentSize(), (ui::Size{size.width * 3, size.height}));
    EXPECT_EQ(browser->scrollView()->contentOffset(), (ui::Point{size.width, 0}));
    EXPECT_TRUE(browser->scrollView()->isPagingEnabled());
    EXPECT_EQ(browser->scrollView()->delegate().get(), static_cast<ui::ScrollViewDelegate*>(browser.get()));
    EXPECT_EQ(indicesOf(browser->visiblePages()), (std::set<int>{1}));
    EXPECT_EQ(pageAt(*browser, 1)->frame(), browser->frameForIndex(1));
    EXPECT_EQ(browser->frameForIndex(2), (ui::Rect(size.width * 2, 0, size.width, size.height)));
    EXPECT_TRUE(browser->isDisplayingPageForIndex(1));
    EXPECT_FALSE(browser->isDisplayingPageForIndex(0));

    const auto& done = browser->navigationItem().rightBarButtonItem();
    ASSERT_TRUE(done);
    EXPECT_EQ(done->systemItem(), ui::BarButtonSystemItem::Done);
    EXPECT_FALSE(browser->navigationItem().leftBarButtonItem()) << "the back button to the grid, no Cancel";
}

TEST_F(VTFacebookPhotosTest, BuildsPagesOnlyInsideTheAlbumAndReusesThoseThatLeave)
{
    auto browser = openBrowser(listedAlbum(), 0);
    const ui::Float width = browser->scrollView()->frame().width();
    std::set<VTScrollViewPage*> made;
    const auto note = [&] {
        for (const auto& page : browser->visiblePages())
            made.insert(page.get());
    };
    struct Step {
        ui::Float x;
        std::set<int> pages;
    };
    for (const Step& step : {Step{-400, {0}}, Step{width / 2, {0, 1}}, Step{width, {1}}, Step{width * 1.5f, {1, 2}},
                             Step{width * 2, {2}}, Step{width * 2 + 500, {2}}, Step{width * 0.5f, {0, 1}}}) {
        SCOPED_TRACE(step.x);
        scrollTo(*browser, step.x);
        EXPECT_EQ(indicesOf(browser->visiblePages()), step.pages);
        note();
        for (const auto& page : browser->visiblePages()) {
            EXPECT_EQ(page->superview(), browser->scrollView().get());
            EXPECT_EQ(page->frame(), browser->frameForIndex(page->index()));
            EXPECT_FALSE(browser->recycledPages().count(page));
        }
        for (const auto& page : browser->recycledPages())
            EXPECT_FALSE(page->superview());
    }
    EXPECT_LE(made.size(), 2u) << "pages that leave come back for the next photo";
}

TEST_F(VTFacebookPhotosTest, APageShowsItsPreviewElseTheThumbnailUntilThePreviewArrives)
{
    const std::string stored = FacebookFakeService::kAlbumPhotoIDs[0];
    const std::string thumbnailed = FacebookFakeService::kAlbumPhotoIDs[1];
    const std::string bare = FacebookFakeService::kAlbumPhotoIDs[2];
    const gfx::ImageRef preview = storePicture(kBrowserClass, stored, 0x00ff00);
    const gfx::ImageRef thumbnail = storePicture(kListClass, thumbnailed, 0x0000ff);
    const std::string previewPath = FacebookFakeService::photoImagePath(thumbnailed, kPreview.width, kPreview.height);
    fake->holdReplies(FacebookFakeService::kPictureCDNName, previewPath);

    auto browser = openBrowser(listedAlbum(), 0);
    auto page = pageAt(*browser, 0);
    ASSERT_TRUE(page->imageView()->image());
    EXPECT_EQ(centreColour(*page->imageView()->image()), 0x00ff00u) << "its own preview, at once";
    EXPECT_TRUE(browser->activeDownloads().empty());

    scrollTo(*browser, browser->scrollView()->frame().width());
    page = pageAt(*browser, 1);
    ASSERT_TRUE(page->imageView()->image());
    EXPECT_EQ(centreColour(*page->imageView()->image()), 0x0000ffu) << "the grid's thumbnail meanwhile";
    ASSERT_TRUE(waitFor([&] { return fake->heldReplies(FacebookFakeService::kPictureCDNName, previewPath) == 1; }));
    fake->releaseReplies(FacebookFakeService::kPictureCDNName, previewPath);
    ASSERT_TRUE(waitFor([&] {
        return page->imageView()->image() != nullptr && page->imageView()->image()->pixelWidth() == kPreview.width;
    })) << fake->log();
    EXPECT_EQ(quarterColours(*page->imageView()->image()), FacebookFakeService::photoPattern(thumbnailed));
    EXPECT_EQ(page->subviews().size(), 3u) << "cross-fading through the old picture";
    settle();
    EXPECT_EQ(page->subviews().size(), 2u);

    scrollTo(*browser, browser->scrollView()->frame().width() * 2);
    page = pageAt(*browser, 2);
    EXPECT_FALSE(page->imageView()->image());
    EXPECT_TRUE(page->activityIndicator()->isAnimating()) << "no thumbnail: the spinner";
    ASSERT_TRUE(waitFor([&] { return page->imageView()->image() != nullptr; })) << fake->log();
    EXPECT_EQ(page->imageView()->image()->pixelWidth(), kPreview.width);
    EXPECT_EQ(photoHits(bare, kPreview), 1);
    EXPECT_EQ(photoHits(stored, kPreview), 0);
}

TEST_F(VTFacebookPhotosTest, ABadPreviewLeavesTheThumbnailAndTheNextShowingTriesAgain)
{
    const std::string id = FacebookFakeService::kAlbumPhotoIDs[0];
    const std::string previewPath = FacebookFakeService::photoImagePath(id, kPreview.width, kPreview.height);
    FacebookFakeService::Reply missing, cut, reset;
    missing.status = 404;
    missing.contentType = "text/html";
    missing.body = "<html><body>Not found</body></html>";
    cut.cutAfter = 100;
    reset.resetAfter = 100;
    struct Case {
        const char* name;
        FacebookFakeService::Reply reply;
    };
    storePicture(kListClass, id, 0x0000ff);
    int hits = 0;
    for (const Case& c : {Case{"404", missing}, Case{"cut", cut}, Case{"reset", reset}}) {
        SCOPED_TRACE(c.name);
        fake->script(FacebookFakeService::kPictureCDNName, previewPath, c.reply);
        auto browser = openBrowser({listedPhoto(id)}, 0);
        ASSERT_TRUE(waitFor([&] { return browser->activeDownloads().empty(); })) << fake->log();
        EXPECT_EQ(photoHits(id, kPreview), ++hits);
        auto page = pageAt(*browser, 0);
        ASSERT_TRUE(page->imageView()->image());
        EXPECT_EQ(centreColour(*page->imageView()->image()), 0x0000ffu);
        browser->configurePage(*page, 0);
        ASSERT_TRUE(waitFor([&] { return browser->activeDownloads().empty(); })) << fake->log();
        EXPECT_EQ(photoHits(id, kPreview), ++hits) << "fetched again";
        navigation->popViewControllerAnimated(false);
        settle();
    }
}

TEST_F(VTFacebookPhotosTest, DoneHandsOverTheFullSizeWhileTheOverlayBlocksThePicker)
{
    const std::string id = FacebookFakeService::kAlbumPhotoIDs[1];
    fake->holdReplies(FacebookFakeService::kPictureCDNName, fullSizePath(id));
    auto browser = openBrowser(listedAlbum(), 1);
    browser->done();
    ASSERT_TRUE(VTWaitingLock::overlay());
    EXPECT_EQ(VTWaitingLock::overlay()->superview(), navigation->view().get());
    ASSERT_TRUE(
        waitFor([&] { return fake->heldReplies(FacebookFakeService::kPictureCDNName, fullSizePath(id)) == 1; }));
    EXPECT_EQ(handed->calls, 0);

    fake->releaseReplies(FacebookFakeService::kPictureCDNName, fullSizePath(id));
    ASSERT_TRUE(waitFor([&] { return !VTWaitingLock::overlay(); })) << "gone at once, without a fade";
    driver.runUntilIdle();
    ASSERT_EQ(handed->calls, 1);
    ASSERT_TRUE(handed->image);
    EXPECT_EQ(fullSizeHits(id), 1);
    const std::optional<fnd::Data> served = fetch(pictureURL(fullSizePath(id)));
    ASSERT_TRUE(served);
    auto fixture = gfx::Image::decode(*served);
    ASSERT_TRUE(fixture.ok());
    EXPECT_EQ(handed->image->pixelWidth(), kFullSize.width);
    EXPECT_EQ(handed->image->pixelHeight(), kFullSize.height);
    EXPECT_EQ(handed->image->pngRepresentation().value(), fixture.value()->pngRepresentation().value())
        << "the same pixels";
    EXPECT_EQ(quarterColours(*handed->image), FacebookFakeService::photoPattern(id));

    // The picker has ended: Done does nothing more.
    browser->done();
    driver.runUntilIdle();
    EXPECT_FALSE(VTWaitingLock::overlay());
    EXPECT_EQ(handed->calls, 1);
    EXPECT_EQ(fullSizeHits(id), 2) << "only the test's own fetch";
}

// Each failed Done is told by the alert and one log line naming the
// address (or its absence) and why no picture came.
TEST_F(VTFacebookPhotosTest, AFailedDoneSaysSoLogsItAndDoneTriesAgain)
{
    const std::string id = FacebookFakeService::kAlbumPhotoIDs[0];
    FacebookFakeService::Reply cut, reset, endless, huge;
    cut.cutAfter = 1000;
    reset.resetAfter = 1000;
    endless.endless = true;
    huge.contentType = "image/png";
    huge.body = std::string("\x89PNG\r\n\x1a\n\0\0\0\x0dIHDR\0\x01\x86\xa0\0\x01\x86\xa0\x08\x02\0\0\0\0\0\0\0", 33);
    // The picture host stopped: the photo's addresses name a port that
    // refuses every connection.
    const testing_support::RefusingLoopbackPort stopped;
    const std::string cdn = fake->authority(FacebookFakeService::kPictureCDNName);
    const std::string stoppedCDN =
        std::string(FacebookFakeService::kPictureCDNName) + ":" + std::to_string(stopped.port());
    fnd::Value onStoppedHost = listedPhoto(id).value();
    fnd::Value images = fnd::Value::array();
    for (fnd::Value image : onStoppedHost["images"].arrayValue()) {
        std::string source = image["source"].string();
        source.replace(source.find(cdn), cdn.size(), stoppedCDN);
        image.set("source", source);
        images.append(image);
    }
    onStoppedHost.set("images", images);
    struct Case {
        const char* name;
        FCGraphObject photo;
        std::optional<FacebookFakeService::Reply> reply;
        bool fetches;
        std::string logStart;  // the line's start: the host and path asked, or none
        std::string cause;     // in the line, where it is certain
    };
    const std::string fullSizeAt = ": the full-size photo: ";
    const Case cases[] = {
        {"404 with a page", listedPhoto(FacebookFakeService::kMissingFullSizePhotoID), std::nullopt, true,
         cdn + " " + fullSizePath(FacebookFakeService::kMissingFullSizePhotoID) + fullSizeAt, "HTTP status 404"},
        {"cut PNG", listedPhoto(id), cut, true, cdn + " " + fullSizePath(id) + fullSizeAt, ""},
        {"reset", listedPhoto(id), reset, true, cdn + " " + fullSizePath(id) + fullSizeAt, ""},
        {"endless body", listedPhoto(id), endless, true, cdn + " " + fullSizePath(id) + fullSizeAt, ""},
        {"a 100 000 x 100 000 PNG header", listedPhoto(id), huge, true, cdn + " " + fullSizePath(id) + fullSizeAt,
         "the reply is not a picture"},
        {"the picture host stopped", FCGraphObject(onStoppedHost.dictionaryValue()), std::nullopt, false,
         stoppedCDN + " " + fullSizePath(id) + fullSizeAt,
         "NSURLErrorDomain " + std::to_string(net::kURLErrorCannotConnectToHost)},
        {"no images", listedPhoto(FacebookFakeService::kBarePhotoID, false), std::nullopt, false, "",
         "the picture's address is missing"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string photoID = c.photo.stringForKey("id").value();
        if (c.reply)
            fake->script(FacebookFakeService::kPictureCDNName, fullSizePath(photoID), *c.reply);
        const int hitsBefore = fullSizeHits(photoID);
        auto browser = openBrowser({c.photo}, 0);
        for (int attempt = 1; attempt <= 2; ++attempt) {
            SCOPED_TRACE(attempt);
            testing_support::LogCapture log;
            doneAndWait(*browser);
            EXPECT_EQ(alertText(driver.visibleAlert()), "Error / Could not load fullsize photo / OK");
            EXPECT_FALSE(VTWaitingLock::overlay());
            EXPECT_EQ(navigation->topViewController(), browser.get()) << "the browser stays";
            EXPECT_EQ(handed->calls, 0);
            EXPECT_EQ(fullSizeHits(photoID) - hitsBefore, c.fetches ? attempt : 0);
            const std::vector<std::string> lines = log.stop();
            ASSERT_EQ(lines.size(), 1u) << log.text();
            EXPECT_TRUE(lines[0].starts_with(c.logStart.empty() ? "Facebook: the full-size photo: "
                                                                : "Facebook request failed: " + c.logStart))
                << lines[0];
            EXPECT_NE(lines[0].find(c.cause), std::string::npos) << lines[0];
            ASSERT_TRUE(driver.pressAlertButton("OK"));
            settle();
        }
        navigation->popViewControllerAnimated(false);
        settle();
        fake->script(FacebookFakeService::kPictureCDNName, fullSizePath(photoID), {});
    }
}

TEST_F(VTFacebookPhotosTest, DoneAfterADragStoppedRightOnTheNextPageTakesThatPhoto)
{
    auto browser = openBrowser(listedAlbum(), 0);
    const ui::Float width = browser->scrollView()->frame().width();
    const ui::Point start = driver.centerOf(*browser->scrollView());
    // The finger moves one page to the left, rests, and lifts without speed:
    // the page is already in place, so nothing decelerates.
    driver.touchDown(start);
    ui::Point finger = start;
    for (int step = 1; step <= 8; ++step) {
        finger.x = start.x - width * step / 8;
        driver.touchMove(finger);
        driver.advance(1.0 / 60);
    }
    // The content follows from where the drag began; the rest of the way, then a rest.
    finger.x -= width - browser->scrollView()->contentOffset().x;
    driver.touchMove(finger);
    driver.advance(0.3);
    driver.touchMove(finger);
    driver.advance(0.3);
    driver.touchUp(finger);
    EXPECT_EQ(browser->scrollView()->contentOffset().x, width);
    EXPECT_FALSE(browser->scrollView()->isDecelerating());
    settle();
    EXPECT_EQ(browser->index(), 1);

    doneAndWait(*browser);
    ASSERT_EQ(handed->calls, 1) << alertText(driver.visibleAlert());
    EXPECT_EQ(fullSizeHits(FacebookFakeService::kAlbumPhotoIDs[1]), 1);
    EXPECT_EQ(fullSizeHits(FacebookFakeService::kAlbumPhotoIDs[0]), 0);
    EXPECT_EQ(quarterColours(*handed->image),
              FacebookFakeService::photoPattern(FacebookFakeService::kAlbumPhotoIDs[1]));
}

TEST_F(VTFacebookPhotosTest, RotationMovesThePagesAtOnceUnderTheCrossFade)
{
    auto browser = openBrowser(listedAlbum(), 1);
    ui::View& view = *browser->view();
    browser->willRotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.4);
    auto before = browser->snapshotBeforeRotation();
    ASSERT_TRUE(before);
    EXPECT_EQ(view.subviews().back(), before);

    browser->scrollView()->setFrame(ui::Rect(0, 0, 600, 900));
    browser->willAnimateRotationToInterfaceOrientation(ui::InterfaceOrientation::Portrait, 0.4);
    auto after = browser->snapshotAfterRotation();
    ASSERT_TRUE(after);
    EXPECT_EQ(view.subviews()[view.subviews().size() - 2], after);
    EXPECT_EQ(browser->scrollView()->contentSize(), (ui::Size{1800, 900}));
    EXPECT_EQ(browser->scrollView()->contentOffset(), (ui::Point{600, 0}));
    auto page = pageAt(*browser, 1);
    EXPECT_EQ(page->frame(), ui::Rect(600, 0, 600, 900));
    EXPECT_EQ(page->layer().presentation().bounds.size, (ui::Size{600, 900})) << "no slide";
    EXPECT_TRUE(ui::View::areAnimationsEnabled());
    driver.advance(0.2);
    EXPECT_GT(before->layer().presentation().opacity, 0.05f);
    EXPECT_LT(before->layer().presentation().opacity, 0.95f) << "the pictures cross-fade";

    browser->didRotateFromInterfaceOrientation(ui::InterfaceOrientation::LandscapeRight);
    EXPECT_FALSE(before->superview());
    EXPECT_FALSE(after->superview());
    EXPECT_FALSE(browser->snapshotBeforeRotation());
}

}  // namespace
