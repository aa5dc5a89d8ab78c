// The postcard client from the main screen, end to end on the pad: the
// chooser's postcard button opens the client in its card against the fake
// service, and leaving it brings the chooser back.

#include "PostcardClientTest.h"

#include "postcard/screens/PCCropViewController.h"
#include "postcard/screens/PCLandingViewController.h"
#include "postcard/screens/PCMessageViewController.h"
#include "postcard/session/PCHelloManager.h"

#include "support/LogCapture.h"

#include "foundation/Settings.h"

#include "uikit/Button.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PostcardFakeService;

class PostcardEntryTest : public kestrova_test::PostcardClientTest {};

TEST_F(PostcardEntryTest, ThePostcardButtonOpensTheClientInItsCardAndCancelBringsTheChooserBack)
{
    testing_support::LogCapture log;
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);
    ASSERT_TRUE(tapTitled("Postcard"));
    ASSERT_TRUE(waitLive([&] {
        return top<PCLandingViewController>() && PCModalManager::sharedManager().visibleModalCount() == 1;
    })) << "the card slides in with the landing screen";
    EXPECT_EQ(cards()[0]->owner, chooser);
    EXPECT_TRUE(postcardBlockPending());
    EXPECT_FALSE(driver.visibleAlert());

    ASSERT_TRUE(waitLive([&] { return !service->requestsTo("/hello").empty(); })) << service->log();
    EXPECT_EQ(
        service->requestsTo("/hello")[0].form.at("verification"),
        PCHelloManager::firstVerificationToken(PostcardFakeService::kDeviceIdentifier, PostcardFakeService::kHelloKey));
    ASSERT_TRUE(waitLive([&] { return eventsNamed("EVENT_onStart") == 1; })) << service->log();

    // Continue: the crop screen (the photo is larger than the print); Continue again: the message screen.
    ASSERT_TRUE(tapAndWait(top<PCLandingViewController>()->continueButton(),
                           [&] { return top<PCCropViewController>() != nullptr; }));
    ASSERT_TRUE(tapAndWait(top<PCCropViewController>()->continueButton(),
                           [&] { return top<PCMessageViewController>() != nullptr; }));
    ASSERT_TRUE(waitLive([&] { return eventsNamed("VIEW_message") == 1; })) << service->log();
    EXPECT_EQ(viewEvents(), (std::vector<std::string>{"VIEW_landing", "VIEW_crop", "VIEW_message"}));

    // Back twice: the landing screen; then its Cancel.
    ASSERT_TRUE(tapAndWait(leftBarButton(), [&] { return top<PCCropViewController>() != nullptr; }));
    ASSERT_TRUE(tapAndWait(leftBarButton(), [&] { return top<PCLandingViewController>() != nullptr; }));
    ui::View* cancel = leftBarButton();
    ASSERT_TRUE(cancel);
    EXPECT_EQ(static_cast<ui::Button*>(cancel)->titleForState(ui::ControlStateNormal), "Cancel");
    auto card = cards()[0]->modalView;
    ASSERT_TRUE(driver.tap(cancel));
    EXPECT_FALSE(postcardBlockPending()) << "the caller heard the outcome";
    driver.advance(0.05);
    EXPECT_NE(card->backView().superview(), nullptr) << "the card turns back to the logo";
    ASSERT_TRUE(waitLive([&] { return cards().empty() && !card->superview(); })) << "the card closes";
    EXPECT_EQ(main->presentedViewController(), chooser) << "the chooser shows";
    EXPECT_FALSE(driver.visibleAlert());

    for (const char* secret : {PostcardFakeService::kApplicationKey, PostcardFakeService::kHelloKey,
                               PostcardFakeService::kIssuedVerification})
        EXPECT_FALSE(log.contains(secret)) << log.text();
}

TEST_F(PostcardEntryTest, WithoutAKeyOrWithAnEmptyOneTheUserIsToldWhatToSetAndNothingIsSent)
{
    auto chooser = openChooser();
    ASSERT_TRUE(chooser);

    for (const std::string keyLine : {"", "postcard_application_key = \n"}) {
        SCOPED_TRACE(keyLine);
        writeSettingsWithKey(keyLine);
        ASSERT_TRUE(tapTitled("Postcard"));
        settle();
        EXPECT_TRUE(cards().empty());
        EXPECT_FALSE(postcardBlockPending());
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), "Postcard is not set up");
        EXPECT_EQ(driver.visibleAlert()->message(),
                  "Set postcard_application_key in the settings file\n" + fnd::Settings::filePath() +
                      "\nthen try again.");
        EXPECT_EQ(main->presentedViewController(), chooser);
        ASSERT_TRUE(driver.pressAlertButton("OK"));
    }
    EXPECT_TRUE(service->requestsTo("/hello").empty()) << "nothing reached the service";
}

}  // namespace
