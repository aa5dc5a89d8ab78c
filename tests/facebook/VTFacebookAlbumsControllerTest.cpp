#include "VTFacebookPickerTestSupport.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"

#include <algorithm>

namespace {

using namespace picker_test;
using Reply = FacebookFakeService::Reply;

class VTFacebookAlbumsControllerTest : public PickerScreenTest {
protected:
    static std::string coversFolder()
    {
        return VTFacebookImagePickerBaseController::tempPath(VTFacebookAlbumsController::kClassName);
    }
    // The picker's list loaded, then the albums of `userID` pushed over it.
    VTFacebookAlbumsController& pushAlbums(const std::string& userID)
    {
        picker = presentPicker();
        settle();
        VTFacebookImagePickerController& list = friendList(*picker);
        EXPECT_TRUE(waitForList(list)) << fake->log();
        auto albums = VTFacebookAlbumsController::controllerWithUserID(userID, "Someone", list.callback());
        picker->pushViewController(albums, false);
        driver.runUntilIdle();
        return *albums;
    }
    // The pixel at (x, y) of a decoded image, as R, G, B.
    static std::array<int, 3> rgbAt(const gfx::Image& image, int x, int y)
    {
        const std::vector<uint8_t> pixels = image.bitmap()->pixels(gfx::AlphaInfo::PremultipliedLast);
        const size_t at = (size_t(y) * size_t(image.bitmap()->width()) + size_t(x)) * 4;
        return {pixels[at], pixels[at + 1], pixels[at + 2]};
    }

    std::shared_ptr<ui::NavigationController> picker;
};

TEST_F(VTFacebookAlbumsControllerTest, LoadsTheAlbumsBehindTheOverlayWithCoversReducedTo44Pixels)
{
    VTFacebookAlbumsController& albums = pushAlbums("200001");
    ASSERT_TRUE(VTWaitingLock::overlay());
    EXPECT_EQ(VTWaitingLock::overlay()->superview(), picker->view().get());
    ASSERT_TRUE(waitFor([&] { return albums.albums().has_value(); })) << fake->log();
    settle();
    EXPECT_FALSE(VTWaitingLock::overlay());
    EXPECT_EQ(albums.title(), "Someone");
    EXPECT_FLOAT_EQ(albums.tableView()->alpha(), 1.0f);
    std::vector<std::string> names(FacebookFakeService::kAlbumNames.begin(), FacebookFakeService::kAlbumNames.end());
    EXPECT_EQ(rowTitles(*albums.tableView()), names);
    const auto listing = graphCalls(*fake, FacebookFakeService::albumsPath("200001"));
    ASSERT_EQ(listing.size(), 1u);
    EXPECT_NE(
        std::find(listing[0].query.begin(), listing[0].query.end(), std::pair<std::string, std::string>("limit", "0")),
        listing[0].query.end());

    ASSERT_TRUE(waitFor([&] { return albums.activeDownloads().empty(); })) << fake->log();
    settle();
    for (const char* albumID : FacebookFakeService::kAlbumIDs) {
        SCOPED_TRACE(albumID);
        const auto covers = graphCalls(*fake, FacebookFakeService::picturePath(albumID));
        ASSERT_EQ(covers.size(), 1u);
        EXPECT_NE(std::find(covers[0].query.begin(), covers[0].query.end(),
                            std::pair<std::string, std::string>("access_token", kPickerToken)),
                  covers[0].query.end());
        auto stored = fnd::FileManager::readFile(coversFolder() + "/" + albumID);
        ASSERT_TRUE(stored);
        ASSERT_GE(stored->size(), 2u);
        EXPECT_EQ((*stored)[0], 0xFF) << "a JPEG";
        EXPECT_EQ((*stored)[1], 0xD8);
        auto cover = gfx::Image::decode(*stored);
        ASSERT_TRUE(cover);
        EXPECT_EQ((*cover)->pixelWidth(), 44);
        EXPECT_EQ((*cover)->pixelHeight(), 44);
    }
    // The wide and the tall cover are cropped to their green middle.
    for (const char* albumID : {FacebookFakeService::kWideCoverAlbumID, FacebookFakeService::kTallCoverAlbumID}) {
        SCOPED_TRACE(albumID);
        auto cover = gfx::Image::decode(*fnd::FileManager::readFile(coversFolder() + "/" + albumID));
        ASSERT_TRUE(cover);
        for (int at : {0, 21, 43}) {
            for (auto [x, y] : {std::pair{at, 0}, std::pair{0, at}, std::pair{at, 43}, std::pair{43, at}}) {
                const auto rgb = rgbAt(**cover, x, y);
                EXPECT_LT(rgb[0], 40) << x << "," << y;
                EXPECT_GT(rgb[1], 215) << x << "," << y;
                EXPECT_LT(rgb[2], 40) << x << "," << y;
            }
        }
    }
    EXPECT_TRUE(endings.empty());
}

TEST_F(VTFacebookAlbumsControllerTest, CoverIsAnAspectFillCropOfTheCentre)
{
    struct Case {
        int width, height;
        gfx::Rect drawn;  // where the picture lands in the 44 x 44 image
    } cases[] = {
        {200, 100, gfx::Rect(-22, 0, 88, 44)},
        {100, 200, gfx::Rect(0, -22, 44, 88)},
        {120, 120, gfx::Rect(0, 0, 44, 44)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        // A picture whose left (top) half is black and right (bottom) half white
        // shows the split where the crop puts it.
        std::vector<uint8_t> pixels(size_t(c.width) * size_t(c.height) * 4, 0xFF);
        for (int y = 0; y < c.height; ++y)
            for (int x = 0; x < c.width; ++x)
                if (c.width >= c.height ? x < c.width / 2 : y < c.height / 2)
                    std::fill_n(pixels.begin() + (size_t(y) * size_t(c.width) + size_t(x)) * 4, 3, 0);
        auto picture =
            gfx::Image::make(gfx::Bitmap::create(c.width, c.height, gfx::AlphaInfo::PremultipliedLast, pixels).value());
        gfx::ImageRef cover = VTFacebookAlbumsController::coverThumbnail(*picture);
        ASSERT_TRUE(cover);
        EXPECT_EQ(cover->pixelWidth(), 44);
        EXPECT_EQ(cover->pixelHeight(), 44);
        EXPECT_FLOAT_EQ(cover->scale(), 1.0f);
        const bool wide = c.width >= c.height;
        const gfx::Float split = wide ? c.drawn.midX() : c.drawn.midY();
        const int before = int(split) - 2, after = int(split) + 1;
        EXPECT_LT(rgbAt(*cover, wide ? before : 10, wide ? 10 : before)[0], 30);
        EXPECT_GT(rgbAt(*cover, wide ? after : 10, wide ? 10 : after)[0], 225);
    }
}

// The square album's cover, answered badly: nothing is stored, since only
// a picture is reduced to a cover, and the row keeps its placeholder.
TEST_F(VTFacebookAlbumsControllerTest, CoversThatCannotBeHadLeaveThePlaceholderAndComeAgain)
{
    const std::string albumID = FacebookFakeService::kSquareCoverAlbumID;
    const std::string picture = FacebookFakeService::picturePath(albumID);
    const int rowIndex = 2;
    for (const BadPictureReply& c : badPictureReplies()) {
        SCOPED_TRACE(c.what);
        fake->script(FacebookFakeService::kPictureCDNName, FacebookFakeService::coverPath(albumID), c.reply);
        const int served =
            fake->hitCount(FacebookFakeService::kPictureCDNName, FacebookFakeService::coverPath(albumID));
        VTFacebookAlbumsController& albums = pushAlbums("200001");
        ASSERT_TRUE(waitFor([&] { return albums.albums().has_value(); })) << fake->log();
        settle();
        ui::TableView& table = *albums.tableView();
        table.layoutIfNeeded();
        ASSERT_TRUE(waitFor([&] { return albums.activeDownloads().empty(); })) << fake->log();
        settle();
        EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName, FacebookFakeService::coverPath(albumID)),
                  served + 1)
            << "the bad reply was served";
        EXPECT_EQ(row(table, rowIndex).imageView()->image(),
                  VTFacebookImagePickerBaseController::placeholderThumbnailImage());
        EXPECT_FALSE(fnd::FileManager::fileExists(coversFolder() + "/" + albumID));
        EXPECT_NE(row(table, 0).imageView()->image(), VTFacebookImagePickerBaseController::placeholderThumbnailImage())
            << "the other covers arrive";

        const int hits = fake->hitCount(FacebookFakeService::kGraphName, picture);
        table.reloadData();
        row(table, rowIndex);
        EXPECT_TRUE(waitFor([&] { return fake->hitCount(FacebookFakeService::kGraphName, picture) == hits + 1; }))
            << "the next display fetches again";
        ASSERT_TRUE(waitFor([&] { return albums.activeDownloads().empty(); })) << fake->log();
        EXPECT_FALSE(driver.visibleAlert());
        EXPECT_TRUE(endings.empty()) << "the picker goes on";
        fake->script(FacebookFakeService::kPictureCDNName, FacebookFakeService::coverPath(albumID), Reply{});
        presenter->dismissViewController(false);
        picker.reset();
        settle();
        reset();
        cacheToken();
    }
}

TEST_F(VTFacebookAlbumsControllerTest, AlbumsThatCannotBeHadSayGoBackAndLeaveThePickerOpen)
{
    struct Case {
        const char* what;
        std::string userID;
        Reply reply;
    } cases[] = {
        {"500", FacebookFakeService::kFailingAlbumsUserID, Reply{}},
        {"reset", "200001", Reply{.body = std::string(400, ' '), .resetAfter = 10}},
        {"cut short", "200001", Reply{.body = R"({"data": []})" + std::string(400, ' '), .cutAfter = 20}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->script(FacebookFakeService::kGraphName, FacebookFakeService::albumsPath(c.userID), c.reply);
        pushAlbums(c.userID);
        ASSERT_TRUE(waitFor([&] { return driver.visibleAlert() != nullptr; })) << fake->log();
        settle();
        EXPECT_EQ(driver.visibleAlert()->title(), "Error");
        EXPECT_EQ(driver.visibleAlert()->message(), "Could not load albums.");
        EXPECT_FALSE(VTWaitingLock::overlay());
        EXPECT_EQ(picker->viewControllers().size(), 1u) << "back on the friend list";
        EXPECT_TRUE(endings.empty()) << "the picker stays open";
        fake->script(FacebookFakeService::kGraphName, FacebookFakeService::albumsPath(c.userID), Reply{});
        presenter->dismissViewController(false);
        picker.reset();
        settle();
        reset();
        cacheToken();
    }
}

TEST_F(VTFacebookAlbumsControllerTest, MalformedAlbumsAreLeftOut)
{
    fake->script(FacebookFakeService::kGraphName, FacebookFakeService::albumsPath("200001"),
                 Reply{.body = R"({"data": [null, {"name": "No Id"}, {"id": 6, "name": "Number"},
                                            {"id": "6103", "name": "Square cover"}, {"id": "6101"}]})"});
    VTFacebookAlbumsController& albums = pushAlbums("200001");
    ASSERT_TRUE(waitFor([&] { return albums.albums().has_value(); })) << fake->log();
    settle();
    EXPECT_EQ(rowTitles(*albums.tableView()), (std::vector<std::string>{"Square cover", ""}));
    EXPECT_FALSE(driver.visibleAlert());
}

}  // namespace
