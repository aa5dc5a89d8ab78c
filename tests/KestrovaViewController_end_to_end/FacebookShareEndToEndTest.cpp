// Sharing to Facebook from the main screen while signed in: the caption form
// at once, the photo to "/me/photos" at the loopback fake.

#include "ServiceShareTest.h"

#include "ShareManager/facebook/VTFacebookShareManager.h"

#include "facebook/FCSessionTestSupport.h"

#include "support/loopback/FacebookFakeService.h"

#include "facebook/session/FCSessionTokenCachingStrategy.h"
#include "facebook/session/VTFacebookSession.h"

namespace {

using testing_support::FacebookFakeService;

class FacebookShareEndToEndTest : public kestrova_test::ServiceShareTest {
protected:
    void TearDown() override
    {
        ServiceShareTest::TearDown();
        VTShareManager::defaultManager()->setFacebookShareManagerForTesting(nullptr);
        VTFacebookSession::resetForTesting();
        session_test::resetClientState();
    }
};

TEST_F(FacebookShareEndToEndTest, SignedInTheUploadReachesMePhotos)
{
    session_test::resetClientState();
    VTFacebookSession::resetForTesting();
    const auto service = FacebookFakeService::start();
    ASSERT_TRUE(service);
    // Signed in: the token cache holds a token the service takes.
    ASSERT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(
        session_test::cachedToken(VTFacebookSession::defaultPermissions())));
    fnd::UserDefaults::standard().setBool(false, kShowVorteskaAlert);
    VTShareManager::defaultManager()->setFacebookShareManagerForTesting(std::make_shared<VTFacebookShareManager>());
    shareAPhoto(1200, 800);

    ASSERT_TRUE(tapTitled("Facebook"));
    ASSERT_TRUE(waitForCaptionForm()) << service->log();
    ASSERT_TRUE(tapTitled("Upload"));

    ASSERT_TRUE(waitInRealTime([&] { return driver.visibleAlert() && driver.visibleAlert()->title() == "Success!"; }))
        << alertMessage() << "\n"
        << service->log();
    EXPECT_EQ(service->requestsTo(FacebookFakeService::kGraphName, "/me/photos").size(), 1u);
}

}  // namespace
