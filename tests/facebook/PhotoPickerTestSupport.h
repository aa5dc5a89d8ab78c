#pragma once

// What the photo grid's and the browser's tests share: the fake service, a
// navigation controller to push the screens onto, albums written for a case,
// and a callback that records what the picker hands over.

#include "facebook/picker/VTFacebookImagePickerBaseController.h"
#include "facebook/picker/VTFacebookPhotoListController.h"
#include "facebook/picker/VTWaitingLock.h"

#include "PhotoPatternTestSupport.h"

#include "support/RealTimeWait.h"
#include "support/ScreenTest.h"
#include "support/loopback/FacebookFakeService.h"
#include "uikit/UITestUtil.h"

#include "facebook/core/FCGraphObject.h"
#include "facebook/json/FCQJJSON.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/AlertView.h"
#include "uikit/ImageView.h"
#include "uikit/NavigationController.h"

#include "foundation/FileManager.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

namespace photo_picker_test {

using testing_support::FacebookFakeService;

// What the picker's callback was given.
struct Handed {
    int calls = 0;
    gfx::ImageRef image;
};

class PhotoPickerTest : public testing_support::ScreenTest {
protected:
    static constexpr const char* kListClass = "VTFacebookPhotoListController";
    static constexpr const char* kBrowserClass = "VTFacebookPhotosController";
    // The thumbnail size the grid's tiles of 230.4 points ask for.
    static constexpr FacebookFakeService::PhotoSize kThumbnail = FacebookFakeService::kPhotoSizes[3];
    static constexpr FacebookFakeService::PhotoSize kPreview = FacebookFakeService::kPhotoSizes[1];
    static constexpr FacebookFakeService::PhotoSize kFullSize = FacebookFakeService::kPhotoSizes[0];

    void SetUp() override
    {
        fake = FacebookFakeService::start();
        emptyFolders();
        navigation = show(std::make_shared<ui::NavigationController>(std::make_shared<ui::ViewController>()));
    }
    void TearDown() override
    {
        navigation.reset();
        driver.runUntilIdle();
        VTWaitingLock::resetForTesting();
        emptyFolders();
        fake.reset();
    }
    static void emptyFolders()
    {
        VTFacebookImagePickerBaseController::clearTempFiles(kListClass);
        VTFacebookImagePickerBaseController::clearTempFiles(kBrowserClass);
    }

    // Pushes `screen` and lets the slide end.
    template <class Screen>
    std::shared_ptr<Screen> push(std::shared_ptr<Screen> screen)
    {
        navigation->pushViewController(screen, true);
        settle();
        return screen;
    }
    bool waitFor(const std::function<bool()>& condition, double seconds = 20)
    {
        return testing_support::waitInRealTime(driver, condition, seconds);
    }

    // The bytes at the address, as the service serves them; none on a failure.
    std::optional<fnd::Data> fetch(const std::string& url)
    {
        std::optional<fnd::Data> bytes;
        bool ended = false;
        auto download = VTDownload::downloadWithURL(
            url, [&](VTDownload&, const fnd::Data* data, const std::optional<fnd::Error>&, bool) {
                ended = true;
                if (data)
                    bytes = *data;
            });
        download->start();
        EXPECT_TRUE(waitFor([&] { return ended; })) << fake->log();
        return bytes;
    }

    VTFacebookImagePickerBaseController::SharedCallback recordingCallback()
    {
        return std::make_shared<VTFacebookPickerCallback>([handed = handed](gfx::ImageRef image) {
            ++handed->calls;
            handed->image = std::move(image);
        });
    }

    // The colour of index i's photo in the albums written below.
    static uint32_t colourOf(size_t i) { return uint32_t(0x102030 + 0x050301 * i) & 0xffffffu; }
    std::string pictureURL(const std::string& path) const
    {
        return fake->url(FacebookFakeService::kPictureCDNName, path);
    }
    // A photo object as the service lists it: its thumbnail a PNG of its own
    // colour, or the picture at `thumbnailPath` when given, of the size `listed`.
    fnd::Value photoObject(size_t i, const std::string& thumbnailPath = {},
                           FacebookFakeService::PhotoSize listed = kThumbnail) const
    {
        fnd::Value entry = fnd::Value::dictionary();
        entry.set("width", listed.width);
        entry.set("height", listed.height);
        entry.set("source",
                  pictureURL(thumbnailPath.empty()
                                 ? FacebookFakeService::pngPath(kThumbnail.width, kThumbnail.height, colourOf(i))
                                 : thumbnailPath));
        fnd::Value images = fnd::Value::array();
        images.append(entry);
        fnd::Value photo = fnd::Value::dictionary();
        photo.set("id", "70" + std::to_string(100 + i));
        photo.set("images", images);
        return photo;
    }
    // Makes the album `albumID` list `photos`.
    void scriptAlbum(const std::string& albumID, const std::vector<fnd::Value>& photos) const
    {
        fnd::Value data = fnd::Value::array();
        for (const auto& photo : photos)
            data.append(photo);
        fnd::Value reply = fnd::Value::dictionary();
        reply.set("data", data);
        scriptAlbumBody(albumID, FCQJJSON().stringWithObject(reply).value_or(""));
    }
    void scriptAlbumBody(const std::string& albumID, const std::string& body) const
    {
        FacebookFakeService::Reply reply;
        reply.contentType = "text/javascript; charset=UTF-8";
        reply.body = body;
        fake->script(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(albumID), reply);
    }
    // A photo as the fake's albums list it: every size, largest first; a
    // photo without "images" when `withImages` is false.
    FCGraphObject listedPhoto(const std::string& photoID, bool withImages = true) const
    {
        fnd::Value::Dictionary photo;
        photo.emplace("id", fnd::Value(photoID));
        if (withImages) {
            fnd::Value images = fnd::Value::array();
            for (const auto& size : FacebookFakeService::kPhotoSizes) {
                fnd::Value entry = fnd::Value::dictionary();
                entry.set("width", size.width);
                entry.set("height", size.height);
                entry.set("source", pictureURL(FacebookFakeService::photoImagePath(photoID, size.width, size.height)));
                images.append(entry);
            }
            photo.emplace("images", images);
        }
        return FCGraphObject(std::move(photo));
    }
    std::vector<FCGraphObject> listedAlbum() const
    {
        std::vector<FCGraphObject> photos;
        for (const char* id : FacebookFakeService::kAlbumPhotoIDs)
            photos.push_back(listedPhoto(id));
        return photos;
    }
    int photoHits(const std::string& photoID, const FacebookFakeService::PhotoSize& size) const
    {
        return fake->hitCount(FacebookFakeService::kPictureCDNName,
                              FacebookFakeService::photoImagePath(photoID, size.width, size.height));
    }

    static uint32_t centreColour(const gfx::Image& image)
    {
        return ui_test::pixel(image, image.pixelWidth() / 2, image.pixelHeight() / 2) & 0xffffffu;
    }
    static std::string alertText(const ui::AlertView* alert)
    {
        return alert ? alert->title() + " / " + alert->message() + " / " + alert->buttonTitleAtIndex(0) : "none";
    }

    std::unique_ptr<FacebookFakeService> fake;
    std::shared_ptr<ui::NavigationController> navigation;
    std::shared_ptr<Handed> handed = std::make_shared<Handed>();
};

// The photo grid pushed onto the navigation controller, and its tiles.
class PhotoGridTest : public PhotoPickerTest {
protected:
    std::shared_ptr<VTFacebookPhotoListController> openAlbum(const std::string& albumID,
                                                             const std::string& name = "Holiday")
    {
        return push(VTFacebookPhotoListController::controllerWithAlbumID(albumID, name, recordingCallback()));
    }
    // Opens the album and waits until its photos are in.
    std::shared_ptr<VTFacebookPhotoListController> loadedAlbum(const std::string& albumID)
    {
        auto grid = openAlbum(albumID);
        EXPECT_TRUE(waitFor([&] { return grid->photos().has_value(); })) << fake->log();
        settle();
        return grid;
    }
    static ui::ImageView* picture(const VTGridViewCell& cell)
    {
        return dynamic_cast<ui::ImageView*>(cell.viewWithTag(VTFacebookPhotoListController::kImageViewTag));
    }
    static ui::ActivityIndicatorView* spinner(const VTGridViewCell& cell)
    {
        return dynamic_cast<ui::ActivityIndicatorView*>(cell.viewWithTag(VTFacebookPhotoListController::kSpinnerTag));
    }
    static bool showsPicture(const VTGridViewCell& cell)
    {
        return picture(cell)->image() && picture(cell)->alpha() == 1 && !spinner(cell)->isAnimating();
    }
    static VTGridViewCellRef visibleCell(const VTFacebookPhotoListController& grid, unsigned index)
    {
        for (const auto& cell : grid.gridView()->visibleCells())
            if (cell->index() == index)
                return cell;
        return nullptr;
    }
    bool everyVisibleCellShowsItsPicture(const VTFacebookPhotoListController& grid)
    {
        const auto cells = grid.gridView()->visibleCells();
        return !cells.empty() &&
            std::all_of(cells.begin(), cells.end(), [](const auto& c) { return showsPicture(*c); });
    }
    void scrollTo(const VTFacebookPhotoListController& grid, ui::Float y)
    {
        grid.gridView()->setContentOffset(ui::Point{0, y});
        grid.gridView()->layoutIfNeeded();
    }
    bool isOnTop(const ui::ViewController& screen) const { return navigation->topViewController() == &screen; }
};

}  // namespace photo_picker_test
