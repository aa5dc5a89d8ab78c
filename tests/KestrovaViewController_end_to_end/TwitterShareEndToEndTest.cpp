// Sharing to Twitter from the main screen while signed in: the caption form
// at once, the photo to the image host and the status with its link,
// against the loopback fake.

#include "ServiceShareTest.h"
#include "SignedInTwitter.h"

#include "support/loopback/TwitterFakeService.h"

namespace {

using testing_support::TwitterFakeService;

class TwitterShareEndToEndTest : public kestrova_test::ServiceShareTest {};

TEST_F(TwitterShareEndToEndTest, SignedInTheUploadSendsThePhotoAndTheStatus)
{
    const auto service = TwitterFakeService::start();
    kestrova_test::signInTwitterAsTheFakeUser();
    shareAPhoto(1200, 800);

    ASSERT_TRUE(tapTitled("Twitter"));
    ASSERT_TRUE(waitForCaptionForm());
    captionForm()->descriptionTextField()->setText("From the main screen");
    ASSERT_TRUE(tapTitled("Upload"));

    ASSERT_TRUE(waitInRealTime([&] { return alertMessage() == "Image uploaded to Twitter"; })) << alertMessage() << "\n"
                                                                                               << service->log();
    const auto updates = service->requestsTo("/1/statuses/update.json");
    ASSERT_EQ(updates.size(), 1u);
    EXPECT_EQ(updates[0].status, 200);
    EXPECT_NE(updates[0].body.find("From%20the%20main%20screen"), std::string::npos) << updates[0].body;
    EXPECT_NE(service->uploadBody().find("\xFF\xD8"), std::string::npos) << "a JPEG reached the image host";
}

}  // namespace
