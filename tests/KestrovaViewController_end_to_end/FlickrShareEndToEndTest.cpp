// Sharing to Flickr from the main screen: the sign-in page, the caption form
// and the upload behind its progress, against the loopback fake.

#include "ServiceShareTest.h"

#include "ShareManager/flickr/VTFlickrShareManager.h"

#include "support/loopback/FlickrFakeService.h"

#include "uikit/ProgressView.h"

namespace {

using testing_support::FlickrFakeService;

class FlickrShareEndToEndTest : public kestrova_test::ServiceShareTest {};

// One https page: the service's sign-in page.
TEST_F(FlickrShareEndToEndTest, SignInThenUploadBehindItsProgress)
{
    const auto service = FlickrFakeService::start();
    service->setCallback("kestrova-flickr://auth?frob=good");
    shareAPhoto(1200, 800);

    ASSERT_TRUE(tapTitled("Flickr"));
    ASSERT_TRUE(waitForCaptionForm()) << service->log();
    EXPECT_EQ(VTShareManager::defaultManager()->flickrShareManager()->flickrUserName(), FlickrFakeService::kUserName);
    // The fake holds the upload titled "slow" until released.
    captionForm()->descriptionTextField()->setText("slow");
    ASSERT_TRUE(tapTitled("Upload"));

    std::shared_ptr<VTShareManager> manager = VTShareManager::defaultManager();
    ASSERT_TRUE(waitInRealTime([&] { return service->isHoldingAReply(); })) << service->log();
    ASSERT_TRUE(manager->hasWaitingAlert());
    EXPECT_EQ(manager->waitingAlert()->title(), "Uploading...");
    ASSERT_TRUE(manager->waitingAlertUploadProgressView());
    EXPECT_FALSE(manager->waitingAlertUploadProgressView()->isHidden()) << "Flickr's upload shows its progress";
    EXPECT_FALSE(manager->waitingAlertBytesSentLabel()->isHidden());
    service->releaseReplies();

    ASSERT_TRUE(waitInRealTime([&] { return alertMessage() == "Image uploaded to Flickr"; })) << alertMessage() << "\n"
                                                                                              << service->log();
    EXPECT_FALSE(manager->hasWaitingAlert());
    EXPECT_NE(service->uploadBody().find("\xFF\xD8"), std::string::npos) << "a JPEG was uploaded";
}

}  // namespace
