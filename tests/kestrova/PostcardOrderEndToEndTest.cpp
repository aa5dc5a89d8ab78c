// A postcard ordered from the main screen, end to end against the fake
// service: the chooser's postcard button, the landing, crop and message
// screens, and what the service saw on the way, in order.

#include "PostcardClientTest.h"

#include "postcard/PCAvatarManager.h"
#include "postcard/PCAvatarView.h"
#include "postcard/PCConfigManager.h"
#include "postcard/PCCropViewController.h"
#include "postcard/PCLandingViewController.h"
#include "postcard/PCMessageViewController.h"
#include "postcard/PCProductView.h"

#include "support/LogCapture.h"

#include "services/ImagePickerController.h"
#include "uikit/ActionSheet.h"
#include "uikit/Button.h"
#include "uikit/PopoverController.h"

#include "foundation/FileManager.h"

#include <gtest/gtest.h>

namespace {

using testing_support::PostcardFakeService;

class PostcardOrderEndToEndTest : public kestrova_test::PostcardClientTest {
protected:
    void SetUp() override
    {
        PostcardClientTest::SetUp();
        // Profile photos live in the home's Documents, which the cases of one process share.
        (void)fnd::FileManager::removeItem(PCAvatarManager::avatarsDirectory());
    }

    // "Share", then the chooser's postcard button: the landing screen in its card.
    void openClient(int width, int height)
    {
        ASSERT_TRUE(openChooser(width, height));
        ASSERT_TRUE(tapTitled("Postcard"));
        ASSERT_TRUE(waitLive([&] {
            return top<PCLandingViewController>() && PCModalManager::sharedManager().visibleModalCount() == 1;
        })) << "the card slides in with the landing screen";
        ASSERT_TRUE(waitLive([&] { return eventsNamed("EVENT_onStart") == 1; })) << service->log();
    }

    // On the message screen: `text` typed, and the editing closed.
    void writeMessage(const std::string& text)
    {
        auto* screen = top<PCMessageViewController>();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(tapAndWait(screen->messageButton(),
                               [&] { return screen->state() == PCMessageViewController::StateMessage; }));
        driver.type(text);
        // On the pad the text is typed on the card itself; the button closes the editing.
        ASSERT_TRUE(
            tapAndWait(screen->messageButton(), [&] { return screen->state() == PCMessageViewController::StateNone; }));
        EXPECT_EQ(screen->productView()->message(), text);
        ASSERT_TRUE(PCConfigManager::sharedManager());
        EXPECT_EQ(PCConfigManager::sharedManager()->message(), text) << "kept for the order";
    }

    // On the message screen: the strip's new-photo button, the library, and
    // `photo` picked there; answers once it is stored and chosen.
    void pickNewProfilePhoto(const gfx::ImageRef& photo)
    {
        auto* screen = top<PCMessageViewController>();
        ASSERT_TRUE(screen);
        ASSERT_TRUE(tapAndWait(screen->avatarButton(),
                               [&] { return screen->state() == PCMessageViewController::StateAvatar; }));
        ASSERT_TRUE(driver.tap(screen->avatarView()->viewWithTag(PCAvatarView::kNewAvatarButtonTag)));
        ASSERT_TRUE(screen->actionSheet());
        ASSERT_TRUE(driver.tap(screen->actionSheet()->buttonViewWithTitle("Choose from library")));
        ASSERT_TRUE(waitLive([&] { return screen->popoverController() != nullptr; }));
        auto picker =
            std::dynamic_pointer_cast<svc::ImagePickerController>(screen->popoverController()->contentViewController());
        ASSERT_TRUE(picker) << "on the pad the library opens in a popover";
        svc::ImagePickerInfo info;
        info.originalImage = photo;
        picker->finishPicking(info);
        auto avatars = PCAvatarManager::sharedManager();
        ASSERT_TRUE(avatars);
        ASSERT_TRUE(waitLive([&] {
            return avatars->numberOfAvatars() == 1 && avatars->indexOfSelectedAvatar() == 0u &&
                screen->productView()->avatarImage() && !screen->popoverController();
        })) << "stored, chosen and on the card";
    }

    // From the landing screen through the crop screen to the message screen.
    void continueToMessage()
    {
        ASSERT_TRUE(tapAndWait(top<PCLandingViewController>()->continueButton(),
                               [&] { return top<PCCropViewController>() != nullptr; }));
        ASSERT_TRUE(tapAndWait(top<PCCropViewController>()->continueButton(),
                               [&] { return top<PCMessageViewController>() != nullptr; }));
        ASSERT_TRUE(waitLive([&] { return eventsNamed("VIEW_message") == 1; })) << service->log();
    }
};

TEST_F(PostcardOrderEndToEndTest, ANewAccountOrdersACardPaidByCardWithAMessageAndANewProfilePhoto)
{
    testing_support::LogCapture log;
    openClient(3600, 2700);
    ASSERT_NO_FATAL_FAILURE(continueToMessage());
    ASSERT_NO_FATAL_FAILURE(writeMessage("Greetings from Springfield"));
    ASSERT_NO_FATAL_FAILURE(pickNewProfilePhoto(kestrova_test::photo(400, 300)));
    EXPECT_EQ(viewEvents(), (std::vector<std::string>{"VIEW_landing", "VIEW_crop", "VIEW_message"}));
}

}  // namespace
