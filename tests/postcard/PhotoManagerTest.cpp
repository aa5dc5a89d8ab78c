#include "PostcardPhotoTestSupport.h"

#include "graphics/Orientation.h"
#include "postcard/session/PCPhotoManager.h"

#include <gtest/gtest.h>

using namespace postcard_test;
using testing_support::PostcardFakeService;

namespace {

class PostcardPhotoManager : public PostcardSignedInTest {
protected:
    // A manager over `images` whose "photoReferences" announcements are counted.
    std::shared_ptr<PCPhotoManager> makeManager(std::vector<gfx::ImageRef> images)
    {
        auto manager = PCPhotoManager::initWithAssets(std::move(images), 0);
        registration = manager->addObserver("photoReferences", PCKeyValueObservable::New,
                                            [this](auto, const auto&) { ++referenceAnnouncements; });
        return manager;
    }

    // Entry 0 made from `image` and its upload, if any, finished.
    void updateFirstEntry(PCPhotoManager& manager, const gfx::ImageRef& image)
    {
        const int before = referenceAnnouncements;
        manager.updateFinalAsset(image, 0);
        ASSERT_TRUE(waitFor([&] { return referenceAnnouncements > before; })) << service->log();
    }

    PCKeyValueObservable::Registration registration;
    int referenceAnnouncements = 0;
};

TEST_F(PostcardPhotoManager, ReadyForPrintOnlyAtTheExactPrintSizes)
{
    const struct {
        int width, height;
        bool ready;
    } cases[] = {{1800, 1200, true}, {1200, 1800, true}, {1801, 1200, false}, {1800, 1201, false}, {0, 0, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        std::vector<gfx::ImageRef> images;
        if (c.width)
            images.push_back(markedImage(c.width, c.height));
        EXPECT_EQ(PCPhotoManager::initWithAssets(images, 0)->originalAssetsReadyForPrint(), c.ready);
    }
}

TEST_F(PostcardPhotoManager, DisplayCopiesFillTheirBoxAndSkipWhatIsNoImage)
{
    auto manager = makeManager({markedImage(3000, 2000), nullptr, markedImage(1200, 1800)});
    ASSERT_TRUE(waitFor([&] { return manager->originalDisplayAssets().has_value(); }));
    const auto& copies = *manager->originalDisplayAssets();
    ASSERT_EQ(copies.size(), 2u);
    const gfx::Size expected[] = {{374, 254}, {254, 374}};
    for (size_t i = 0; i < copies.size(); ++i) {
        SCOPED_TRACE(i);
        const auto copy = decoded(copies[i]);
        ASSERT_TRUE(copy);
        EXPECT_EQ(copy->pixelWidth(), expected[i].width);
        EXPECT_EQ(copy->pixelHeight(), expected[i].height);
    }
    EXPECT_EQ(manager->firstOriginalDisplayAsset(), copies[0]);
}

TEST_F(PostcardPhotoManager, FinalAssetKeepsThePictureAndTurnsAPortraitSmallCopy)
{
    // Where the stored top-left marker lands when the left orientation is applied.
    const gfx::BitmapRef turned = gfx::applyOrientation(markedImage(20, 30)->bitmap(), gfx::Orientation::Left);
    const auto turnedImage = gfx::Image::make(turned);
    const bool markerOnLeft = isRedAt(turnedImage, 0, 0) || isRedAt(turnedImage, 0, turned->height() - 1);
    const bool markerOnTop = isRedAt(turnedImage, 0, 0) || isRedAt(turnedImage, turned->width() - 1, 0);

    const struct {
        int width, height;
        bool turned;
    } cases[] = {{1200, 1800, true}, {1800, 1200, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.width) + "x" + std::to_string(c.height));
        auto manager = makeManager({});
        updateFirstEntry(*manager, markedImage(c.width, c.height));
        const auto photo = decoded(manager->firstFinalAsset().value());
        const auto small = decoded(manager->firstFinalDisplayAsset().value());
        ASSERT_TRUE(photo && small);
        EXPECT_EQ(photo->pixelWidth(), c.width);
        EXPECT_EQ(photo->pixelHeight(), c.height);
        EXPECT_TRUE(isRedAt(photo, 5, 5));
        ASSERT_EQ(small->pixelWidth(), 600);
        ASSERT_EQ(small->pixelHeight(), 400);
        const int x = (!c.turned || markerOnLeft) ? 5 : 594;
        const int y = (!c.turned || markerOnTop) ? 5 : 394;
        EXPECT_TRUE(isRedAt(small, x, y));
        EXPECT_FALSE(isRedAt(small, 599 - x, 399 - y));
    }
}

TEST_F(PostcardPhotoManager, UploadsStoreTheServicesReference)
{
    auto manager = makeManager({markedImage(1800, 1200)});
    manager->createFirstFinalAssetIfNeeded();
    ASSERT_TRUE(waitFor([&] { return referenceAnnouncements > 0; })) << service->log();
    ASSERT_EQ(service->requestsTo("/photo").size(), 1u);
    EXPECT_EQ(manager->firstPhotoReference(), "photo-ref-1");
    EXPECT_EQ(manager->photoReferences(), (std::map<size_t, std::string>{{0, "photo-ref-1"}}));
    const auto upload = service->requestsTo("/photo").at(0);
    EXPECT_EQ(upload.fields().at("verification"), PostcardFakeService::kIssuedVerification);
    EXPECT_EQ(upload.files.at("photo"), "photo.jpg;image/jpg;" + std::to_string(manager->firstFinalAsset()->size()));

    // Entry 0 holds data: no second print copy; asking uploads it again.
    manager->createFirstFinalAssetIfNeeded();
    manager->retrieveFirstReferenceIfNeeded();
    ASSERT_TRUE(waitFor([&] { return referenceAnnouncements > 1; }));
    EXPECT_EQ(service->requestsTo("/photo").size(), 2u);
}

TEST_F(PostcardPhotoManager, NoUploadWithoutAStoredVerificationYetTheWaiterHears)
{
    session->updateVerification(std::nullopt);
    auto manager = makeManager({});
    updateFirstEntry(*manager, markedImage(1800, 1200));
    EXPECT_TRUE(manager->firstFinalAsset().has_value());
    // Nor with no entry at all: an order asking is told on a later turn.
    auto empty = makeManager({});
    empty->retrieveFirstReferenceIfNeeded();
    EXPECT_EQ(referenceAnnouncements, 1) << "told within the asking call";
    ASSERT_TRUE(waitFor([&] { return referenceAnnouncements > 1; }));
    EXPECT_TRUE(service->requestsTo("/photo").empty());
}

TEST_F(PostcardPhotoManager, OkWithoutRefStoresNothingButIsAnnounced)
{
    service->enqueueJSON("/photo", R"({"result": "ok"})");
    auto manager = makeManager({});
    updateFirstEntry(*manager, markedImage(1800, 1200));
    EXPECT_EQ(service->requestsTo("/photo").size(), 1u);
    EXPECT_FALSE(manager->firstPhotoReference());
    EXPECT_TRUE(manager->photoReferences().empty());
}

TEST_F(PostcardPhotoManager, ReplacingAnEntryWhileItUploadsLeavesTheOldResultNoEntry)
{
    PostcardFakeService::Reply stale;
    stale.fault = "hold";
    stale.body = R"({"result": "ok", "ref": "stale-ref"})";
    service->enqueue("/photo", stale);
    auto manager = makeManager({});
    manager->updateFinalAsset(markedImage(1800, 1200), 0);
    ASSERT_TRUE(waitFor([&] { return service->requestsTo("/photo").size() == 1; }));
    updateFirstEntry(*manager, markedImage(1200, 1800));
    ASSERT_EQ(service->requestsTo("/photo").size(), 2u);
    EXPECT_EQ(manager->firstPhotoReference(), "photo-ref-1");

    service->releaseAll();
    ASSERT_TRUE(waitFor([&] { return referenceAnnouncements == 2; })) << service->log();
    EXPECT_EQ(manager->firstPhotoReference(), "photo-ref-1");
    EXPECT_EQ(manager->photoReferences().size(), 1u);
}

}  // namespace
