#include "FCURLConnectionTestSupport.h"
#include "PhotoPatternTestSupport.h"

#include "facebook/json/FCQJJSON.h"

#include "uikit/UITestUtil.h"

#include "graphics/Image.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

// The fake service's album photos, as the photo grid and browser will read
// them: the Graph listing, the PNG behind each "images" entry, and the hit
// counts the picker's tests assert on.
namespace {

using namespace transfer_test;

class FacebookFakePhotosTest : public TransferTest {
protected:
    // The album's reply, parsed; the test failed when it is not JSON.
    fnd::Value albumReply(const std::string& albumID, int expectedStatus = 200)
    {
        Outcome outcome = fetch(
            fake->url(FacebookFakeService::kGraphName, FacebookFakeService::albumPhotosPath(albumID) + "?limit=0"));
        EXPECT_FALSE(outcome.error) << outcome.error->localizedDescription();
        EXPECT_TRUE(outcome.response && outcome.data) << fake->log();
        if (!outcome.response || !outcome.data)
            return {};
        EXPECT_EQ(outcome.response->statusCode(), expectedStatus);
        EXPECT_EQ(outcome.response->MIMEType(), "text/javascript");
        auto parsed = FCQJJSON().objectWithString(text(*outcome.data));
        EXPECT_TRUE(parsed) << text(*outcome.data);
        return parsed ? *parsed : fnd::Value();
    }

    std::string photoURL(const std::string& photoID, const FacebookFakeService::PhotoSize& size) const
    {
        return fake->url(FacebookFakeService::kPictureCDNName,
                         FacebookFakeService::photoImagePath(photoID, size.width, size.height));
    }
};

using photo_picker_test::quarterColours;

TEST_F(FacebookFakePhotosTest, AlbumListsItsPhotosWithEverySizeLargestFirst)
{
    const fnd::Value reply = albumReply(FacebookFakeService::kPhotoAlbumID);
    const fnd::Value& data = reply["data"];
    ASSERT_EQ(data.arrayValue().size(), FacebookFakeService::kAlbumPhotoIDs.size()) << fake->log();
    for (size_t i = 0; i < data.arrayValue().size(); ++i) {
        const fnd::Value& photo = data[i];
        const std::string id = FacebookFakeService::kAlbumPhotoIDs[i];
        SCOPED_TRACE(id);
        EXPECT_EQ(photo["id"].string(), id) << "in the album's order";
        const auto& images = photo["images"].arrayValue();
        ASSERT_EQ(images.size(), FacebookFakeService::kPhotoSizes.size());
        for (size_t s = 0; s < images.size(); ++s) {
            const auto& size = FacebookFakeService::kPhotoSizes[s];
            EXPECT_EQ(images[s]["width"].intValue(), size.width);
            EXPECT_EQ(images[s]["height"].intValue(), size.height);
            EXPECT_EQ(images[s]["source"].string(), photoURL(id, size));
        }
    }
    const auto requests = fake->requestsTo(FacebookFakeService::kGraphName,
                                           FacebookFakeService::albumPhotosPath(FacebookFakeService::kPhotoAlbumID));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].query, (std::vector<std::pair<std::string, std::string>>{{"limit", "0"}}));
}

// Every file is a PNG of the size its entry names, in its photo's own
// pattern, and each fetch of a file counts for that file alone.
TEST_F(FacebookFakePhotosTest, EachPhotoFileIsAPNGOfItsSizeInThePhotosPattern)
{
    std::set<std::array<uint32_t, 4>> patterns;
    for (const char* id : FacebookFakeService::kAlbumPhotoIDs) {
        const auto pattern = FacebookFakeService::photoPattern(id);
        patterns.insert(pattern);
        for (const auto& size : FacebookFakeService::kPhotoSizes) {
            SCOPED_TRACE(testing::Message() << id << " at " << size.width << " x " << size.height);
            Outcome outcome = downloadToEnd(photoURL(id, size));
            ASSERT_TRUE(outcome.data) << fake->log();
            auto image = gfx::Image::decode(*outcome.data);
            ASSERT_TRUE(image.ok()) << image.error().localizedDescription();
            EXPECT_EQ(image.value()->pixelWidth(), size.width);
            EXPECT_EQ(image.value()->pixelHeight(), size.height);
            EXPECT_EQ(quarterColours(*image.value()), pattern);
        }
    }
    EXPECT_EQ(patterns.size(), FacebookFakeService::kAlbumPhotoIDs.size()) << "a pattern tells its photo";

    const std::string first = FacebookFakeService::kAlbumPhotoIDs[0];
    const auto& fullSize = FacebookFakeService::kPhotoSizes[0];
    const auto& thumbnail = FacebookFakeService::kPhotoSizes[3];
    EXPECT_TRUE(downloadToEnd(photoURL(first, fullSize)).data);
    const auto hits = [&](const FacebookFakeService::PhotoSize& size) {
        return fake->hitCount(FacebookFakeService::kPictureCDNName,
                              FacebookFakeService::photoImagePath(first, size.width, size.height));
    };
    EXPECT_EQ(hits(fullSize), 2);
    EXPECT_EQ(hits(thumbnail), 1);
}

TEST_F(FacebookFakePhotosTest, OddAlbumsAndPhotos)
{
    EXPECT_EQ(albumReply(FacebookFakeService::kEmptyAlbumID)["data"].arrayValue().size(), 0u);

    const fnd::Value failing = albumReply(FacebookFakeService::kFailingAlbumID, 500);
    EXPECT_FALSE(failing.contains("data"));
    EXPECT_TRUE(failing.contains("error"));

    const fnd::Value odd = albumReply(FacebookFakeService::kOddPhotosAlbumID);
    ASSERT_EQ(odd["data"].arrayValue().size(), 2u);
    const fnd::Value& missing = odd["data"][0];
    const fnd::Value& bare = odd["data"][1];
    EXPECT_EQ(missing["id"].string(), FacebookFakeService::kMissingFullSizePhotoID);
    EXPECT_EQ(missing["images"].arrayValue().size(), FacebookFakeService::kPhotoSizes.size());
    EXPECT_EQ(bare["id"].string(), FacebookFakeService::kBarePhotoID);
    EXPECT_FALSE(bare.contains("images"));

    // The missing photo's largest file is an HTML error page; its others are served.
    Outcome fullSize =
        downloadToEnd(photoURL(FacebookFakeService::kMissingFullSizePhotoID, FacebookFakeService::kPhotoSizes[0]));
    ASSERT_TRUE(fullSize.data);
    EXPECT_NE(text(*fullSize.data).find("<html>"), std::string::npos);
    EXPECT_FALSE(gfx::Image::decode(*fullSize.data).ok());
    const auto& preview = FacebookFakeService::kPhotoSizes[1];
    Outcome served = downloadToEnd(photoURL(FacebookFakeService::kMissingFullSizePhotoID, preview));
    ASSERT_TRUE(served.data);
    auto image = gfx::Image::decode(*served.data);
    ASSERT_TRUE(image.ok());
    EXPECT_EQ(quarterColours(*image.value()),
              FacebookFakeService::photoPattern(FacebookFakeService::kMissingFullSizePhotoID));
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kPictureCDNName,
                             FacebookFakeService::photoImagePath(FacebookFakeService::kMissingFullSizePhotoID,
                                                                 FacebookFakeService::kPhotoSizes[0].width,
                                                                 FacebookFakeService::kPhotoSizes[0].height)),
              1);
}

}  // namespace
