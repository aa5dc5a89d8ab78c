#include "PostcardPhotoTestSupport.h"
#include "device_services/FakeVideoDevice.h"  // the device services tests' fake webcam
#include "support/RealTimeWait.h"
#include "support/TestHome.h"

#include "postcard/screens/PCMessageViewController.h"
#include "postcard/screens/PCRouteManager.h"
#include "postcard/screens/PCScreenRegistry.h"
#include "postcard/session/PCAvatarManager.h"
#include "postcard/session/PCPhotoManager.h"
#include "postcard/views/PCLoadingView.h"
#include "postcard/views/PCProductView.h"

#include "services/ImagePickerController.h"
#include "uikit/AlertView.h"
#include "uikit/Device.h"
#include "uikit/HeadlessDriver.h"
#include "uikit/Keyboard.h"
#include "uikit/NavigationController.h"

#include "foundation/FileManager.h"
#include "foundation/UserDefaults.h"
#include "foundation/Utf16.h"

#include <linux/videodev2.h>

#include <gtest/gtest.h>

using testing_support::PostcardFakeService;

namespace {

// The message screen on the phone, first in a navigation stack, against the
// fake service, with a photo, a loaded (empty) profile photo list and a
// stand-in for the recipient list.
class PostcardMessageScreen : public postcard_test::PostcardSessionTest {
protected:
    void SetUp() override
    {
        PostcardSessionTest::SetUp();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Phone);
        (void)fnd::FileManager::removeItem(PCAvatarManager::avatarsDirectory());
        fnd::UserDefaults::standard().removeObjectForKey(PCAvatarManager::kLastUsedDefaultsKey);
        avatars = PCAvatarManager::init();
        ASSERT_TRUE(waitFor([&] { return avatars->hasLoaded(); }));
        photos = PCPhotoManager::initWithAssets({postcard_test::markedImage(1800, 1200)}, 0);
        PCScreenRegistry::registerMaker(PCScreenRegistry::kContactsViewController, [](const PCScreenArguments&) {
            auto next = std::make_shared<ui::ViewController>();
            next->setTitle("contacts");
            return next;
        });
        router = PCRouteManager::init();
    }
    void TearDown() override
    {
        EXPECT_TRUE(waitForTransfersToEnd()) << service->log();
        PCScreenRegistry::registerMaker(PCScreenRegistry::kContactsViewController, {});
        ui::AlertView::dismissAllWithoutCallbacks();
        ui::Keyboard::shared().reset();
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(ui::UserInterfaceIdiom::Pad);
        PostcardSessionTest::TearDown();
    }

    void open()
    {
        screen = PCMessageViewController::create();
        nav = std::make_shared<ui::NavigationController>(screen);
        driver.setRootViewController(nav);
        driver.finishAnimations();
    }
    void signIn(const std::string& name)
    {
        session->updateVerification(PostcardFakeService::kIssuedVerification);
        session->updateCardApiAuthentication(true);
        service->enqueueJSON("/account_info", R"({"name": ")" + name + R"("})");
        session->retrieveAccountInfo();
        ASSERT_TRUE(waitFor([&] { return session->name().has_value(); })) << service->log();
    }
    ui::Float containerTop() const
    {
        return screen->containerView()->layer().presentation().position.y -
            screen->containerView()->bounds().height() / 2;
    }
    PCLoadingView* overlay() const
    {
        for (const auto& v : screen->view()->subviews())
            if (auto* loading = dynamic_cast<PCLoadingView*>(v.get()))
                return loading;
        return nullptr;
    }
    // The new profile photo sheet's buttons, in order.
    std::vector<std::string> sheetButtons() const
    {
        std::vector<std::string> titles;
        for (int i = 0; i < screen->actionSheet()->numberOfButtons(); ++i)
            titles.push_back(screen->actionSheet()->buttonTitleAtIndex(i));
        return titles;
    }
    void askForNewPhoto()
    {
        auto* button = screen->avatarView()->viewWithTag(PCAvatarView::kNewAvatarButtonTag);
        ASSERT_NE(button, nullptr);
        screen->avatarButtonTouched();
        driver.finishAnimations();
        ASSERT_TRUE(driver.tap(button));
        ASSERT_NE(screen->actionSheet(), nullptr);
    }
    void tapSheetButton(const std::string& title)
    {
        auto* button = screen->actionSheet()->buttonViewWithTitle(title);
        ASSERT_NE(button, nullptr) << title;
        ASSERT_TRUE(driver.tap(button));
        driver.finishAnimations();
    }

    ui::HeadlessDriver driver;
    std::shared_ptr<PCAvatarManager> avatars;
    std::shared_ptr<PCPhotoManager> photos;
    std::shared_ptr<PCRouteManager> router;
    std::shared_ptr<PCMessageViewController> screen;
    std::shared_ptr<ui::NavigationController> nav;
};

std::string lines(int count)
{
    std::string text = "line 1";
    for (int i = 2; i <= count; ++i)
        text += "\nline " + std::to_string(i);
    return text;
}

// The card's photo uploads while the message is written: an upload that
// fails is told on this screen, whether it ended before the screen came or
// while it shows, not only when the order asks for the photo, and once per
// failed upload; one that succeeds says nothing.
TEST_F(PostcardMessageScreen, AFailedPhotoUploadIsToldOnThisScreen)
{
    session->updateVerification(PostcardFakeService::kIssuedVerification);
    const struct {
        const char* name;
        bool fails, beforeTheScreen;
    } cases[] = {
        {"failed before the screen came", true, true},
        {"failed while it shows", true, false},
        {"uploaded", false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        photos = PCPhotoManager::initWithAssets({postcard_test::markedImage(1800, 1200)}, 0);
        if (c.fails)
            service->enqueueFault("/photo", "reset");
        const size_t before = service->requestsTo("/photo").size();
        const auto upload = [&] {
            photos->updateFinalAsset(postcard_test::markedImage(1800, 1200), 0);
            return waitFor([&] {
                return service->requestsTo("/photo").size() > before &&
                    (photos->firstUploadFailed() || photos->firstPhotoReference());
            });
        };
        if (c.beforeTheScreen) {
            ASSERT_TRUE(upload()) << service->log();
        }
        open();
        if (!c.beforeTheScreen) {
            ASSERT_TRUE(upload()) << service->log();
        }
        driver.runUntilIdle();
        const ui::AlertView* alert = driver.visibleAlert();
        if (c.fails) {
            ASSERT_NE(alert, nullptr);
            EXPECT_EQ(alert->title(), PCMessageViewController::kUploadFailedTitle);
            EXPECT_EQ(alert->message(), PCMessageViewController::kUploadFailedMessage);
            EXPECT_EQ(ui::AlertView::shownCount(), 1u);
            ASSERT_TRUE(driver.pressAlertButton("OK"));

            // Back from the next screen, the same failure is not told again...
            nav->pushViewController(std::make_shared<ui::ViewController>(), false);
            driver.finishAnimations();
            nav->popViewControllerAnimated(false);
            driver.finishAnimations();
            driver.runUntilIdle();
            EXPECT_EQ(driver.visibleAlert(), nullptr) << "told again on coming back";

            // ...while a later upload's failure is.
            service->enqueueFault("/photo", "reset");
            const size_t tried = service->requestsTo("/photo").size();
            photos->updateFinalAsset(postcard_test::markedImage(1800, 1200), 0);
            ASSERT_TRUE(waitFor([&] {
                return service->requestsTo("/photo").size() > tried && photos->firstUploadFailed();
            })) << service->log();
            driver.runUntilIdle();
            ASSERT_NE(driver.visibleAlert(), nullptr) << "a new failure";
            EXPECT_EQ(driver.visibleAlert()->title(), PCMessageViewController::kUploadFailedTitle);
        } else {
            EXPECT_EQ(alert, nullptr) << alert->message();
        }
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(PostcardMessageScreen, TwelveLinesAtMostAndADeletionAlwaysGoesThrough)
{
    open();
    struct Case {
        const char* what;
        std::string text;
        ui::TextRange range;
        std::string replacement;
        bool accepted;
    };
    const size_t twelveEnd = fnd::utf16Length(lines(12));
    const Case cases[] = {
        {"a word on the twelfth line", lines(12), {twelveEnd, 0}, " more", true},
        {"a thirteenth line", lines(12), {twelveEnd, 0}, "\nline 13", false},
        {"a paste past twelve lines", lines(10), {0, 0}, "a\nb\nc\n", false},
        {"a paste that fits", lines(10), {0, 0}, "a\n", true},
        {"a paste replacing lines", lines(12), {0, 14}, "one\n", true},
        {"a deletion from too long a text", lines(15), {3, 1}, "", true},
        {"a backspace on too long a text", lines(15), {3, 1}, "\b", true},
        {"a typed letter on too long a text", lines(15), {3, 0}, "x", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        screen->messageTextView()->setText(c.text);
        EXPECT_EQ(screen->textViewShouldChangeTextInRange(*screen->messageTextView(), c.range, c.replacement),
                  c.accepted);
    }
}

TEST_F(PostcardMessageScreen, TypingUpdatesTheCardAndTheKeptMessage)
{
    open();
    screen->messageButtonTouched();
    driver.finishAnimations();
    ASSERT_EQ(screen->state(), PCMessageViewController::StateMessage);
    screen->messageTextView()->setText(lines(12));
    driver.type("\nrefused");
    EXPECT_EQ(screen->messageTextView()->text(), lines(12)) << "the whole paste is refused";
    driver.type("!");
    EXPECT_EQ(screen->productView()->message(), lines(12) + "!");
    EXPECT_EQ(config->message(), lines(12) + "!");
}

TEST_F(PostcardMessageScreen, ASignedInUsersNameSignsAnEmptyMessageOnce)
{
    signIn("Ann Lee");
    open();
    EXPECT_EQ(config->message(), std::nullopt);
    ASSERT_TRUE(driver.tap(screen->messageButton()));
    driver.finishAnimations();
    const std::string signature = "\n\nBest wishes,\nAnn Lee";
    EXPECT_EQ(screen->messageTextView()->text(), signature);
    EXPECT_EQ(screen->productView()->message(), signature);
    EXPECT_EQ(config->message(), signature);
    EXPECT_EQ(screen->messageTextView()->selectedRange(), (ui::TextRange{0, 0})) << "the cursor before the lines";

    screen->messageDoneButtonTouched();
    driver.finishAnimations();
    screen->messageTextView()->setText("Hello");
    screen->textViewDidChange(*screen->messageTextView());
    ASSERT_TRUE(driver.tap(screen->messageButton()));
    driver.finishAnimations();
    EXPECT_EQ(screen->messageTextView()->text(), "Hello") << "a message of the user's own stays";
    EXPECT_EQ(config->message(), "Hello");
}

TEST_F(PostcardMessageScreen, WithoutANameTheEditorStaysEmpty)
{
    open();
    ASSERT_TRUE(driver.tap(screen->messageButton()));
    driver.finishAnimations();
    EXPECT_EQ(screen->messageTextView()->text(), "");
    EXPECT_EQ(config->message(), std::nullopt);
}

TEST_F(PostcardMessageScreen, TheAvatarButtonOpensAndClosesTheStripOverAThirdOfASecond)
{
    open();
    const ui::Float strip = screen->avatarView()->frame().height();
    EXPECT_EQ(containerTop(), -strip);
    ASSERT_TRUE(driver.tap(screen->avatarButton()));
    EXPECT_FALSE(screen->view()->isUserInteractionEnabled()) << "no touches while it moves";
    driver.advance(0.15);
    EXPECT_GT(containerTop(), -strip);
    EXPECT_LT(containerTop(), 0);
    EXPECT_EQ(screen->state(), PCMessageViewController::StateNone) << "the state changes when the move ends";
    driver.advance(0.16);
    driver.finishAnimations();
    EXPECT_EQ(containerTop(), 0);
    EXPECT_EQ(screen->state(), PCMessageViewController::StateAvatar);
    EXPECT_TRUE(screen->avatarButton()->isSelected());
    EXPECT_TRUE(screen->view()->isUserInteractionEnabled());

    // The message button from there goes straight to editing, the strip hidden.
    ASSERT_TRUE(driver.tap(screen->messageButton()));
    driver.finishAnimations();
    EXPECT_EQ(screen->state(), PCMessageViewController::StateMessage);
    EXPECT_EQ(containerTop(), -strip);

    screen->avatarButtonTouched();
    driver.finishAnimations();
    screen->avatarButtonTouched();
    driver.finishAnimations();
    EXPECT_EQ(screen->state(), PCMessageViewController::StateNone);
    EXPECT_EQ(containerTop(), -strip);
}

TEST_F(PostcardMessageScreen, TheSheetOffersTheCameraOnlyWhenThereIsOneAndCancelOnlyOffThePad)
{
    struct Case {
        ui::UserInterfaceIdiom idiom;
        bool camera;
        std::vector<std::string> buttons;
    };
    using Idiom = ui::UserInterfaceIdiom;
    const Case cases[] = {
        {Idiom::Phone, false, {"Choose from library", "Cancel"}},
        {Idiom::Phone, true, {"Choose from library", "Take picture", "Cancel"}},
        {Idiom::Pad, false, {"Choose from library"}},
        {Idiom::Pad, true, {"Choose from library", "Take picture"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.idiom == Idiom::Pad ? "pad" : "phone") + (c.camera ? ", camera" : ""));
        services_test::ScopedFakeVideoDevice fake;
        if (c.camera)
            fake->addNode("/dev/video0", {"Fake Webcam", V4L2_PIX_FMT_MJPEG});
        ui::Device::currentDevice().setUserInterfaceIdiomForTesting(c.idiom);
        open();
        askForNewPhoto();
        EXPECT_EQ(screen->actionSheet()->title(), "Add a profile photo");
        EXPECT_EQ(sheetButtons(), c.buttons);
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(PostcardMessageScreen, ACameraGoneWhileTheSheetWasUpIsSaidToBeUnavailable)
{
    services_test::ScopedFakeVideoDevice camera;
    camera->addNode("/dev/video0", {"Fake Webcam", V4L2_PIX_FMT_MJPEG});
    open();
    askForNewPhoto();
    services_test::ScopedFakeVideoDevice none;  // unplugged
    tapSheetButton("Take picture");
    ASSERT_NE(ui::AlertView::visibleAlert(), nullptr);
    EXPECT_EQ(ui::AlertView::visibleAlert()->title(), "We're Sorry");
    EXPECT_EQ(ui::AlertView::visibleAlert()->message(), "That action is currently unavailable. Please try again.");
    EXPECT_EQ(screen->modalViewController(), nullptr);
    EXPECT_EQ(screen->actionSheet(), nullptr);
}

TEST_F(PostcardMessageScreen, APickedPhotoBecomesTheStoredProfilePhotoAndTheStripReloads)
{
    const std::string album = testing_support::makeTempFolder("album");
    const std::string file = album + "/picked.png";
    const auto png = postcard_test::markedImage(300, 300)->pngRepresentation();
    ASSERT_TRUE(png.ok());
    ASSERT_TRUE(fnd::FileManager::writeFileAtomically(file, *png).ok());
    testing_support::writeSettingsFile(service->settingsText() + "photo_library = " + album + "\n");
    struct Case {
        const char* what;
        svc::ImagePickerInfo info;
        bool stored;
    };
    svc::ImagePickerInfo shot;
    shot.originalImage = postcard_test::markedImage(400, 300);
    svc::ImagePickerInfo libraryFile;
    libraryFile.originalImageFile = file;
    const Case cases[] = {
        {"a camera shot", shot, true},
        {"a library file", libraryFile, true},
        {"a pick without an image", {}, false},
    };
    size_t stored = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        open();
        askForNewPhoto();
        tapSheetButton("Choose from library");
        auto picker = std::dynamic_pointer_cast<svc::ImagePickerController>(screen->modalViewController());
        ASSERT_NE(picker, nullptr);
        EXPECT_TRUE(picker->allowsEditing());
        EXPECT_EQ(picker->sourceType(), svc::ImagePickerController::SourceType::PhotoLibrary);

        picker->finishPicking(c.info);
        driver.finishAnimations();
        EXPECT_EQ(screen->modalViewController(), nullptr) << "the picker closes";
        if (!c.stored) {
            ASSERT_NE(ui::AlertView::visibleAlert(), nullptr);
            EXPECT_EQ(ui::AlertView::visibleAlert()->title(), "Oops");
            EXPECT_EQ(ui::AlertView::visibleAlert()->message(),
                      "Sorry! There was a problem accessing the images on your device.");
            EXPECT_EQ(avatars->numberOfAvatars(), stored);
            continue;
        }
        ++stored;
        // A button per photo, then the new-photo and no-photo buttons.
        ASSERT_TRUE(waitFor([&] { return screen->avatarView()->avatarButtons().size() == stored + 2; }))
            << "the strip reloads";
        EXPECT_EQ(avatars->numberOfAvatars(), stored);
        EXPECT_EQ(avatars->indexOfSelectedAvatar(), stored - 1) << "the new photo is chosen";
        EXPECT_NE(screen->productView()->avatarImage(), nullptr) << "and shown on the card";
        ASSERT_TRUE(waitFor([&] {
            const auto files = fnd::FileManager::contentsOfDirectory(PCAvatarManager::avatarsDirectory());
            return files.ok() && files->size() == stored;
        })) << "stored";
    }
}

TEST_F(PostcardMessageScreen, ContinuingSignedInAfterAHelloGoesOnAtOnce)
{
    session->updateVerification(PostcardFakeService::kIssuedVerification);
    session->updateCardApiAuthentication(true);
    config->setHasRetrievedHello(true);
    open();
    ASSERT_TRUE(driver.tap(screen->continueButton()));
    EXPECT_EQ(nav->viewControllers().size(), 2u) << "pushed without waiting";
    EXPECT_EQ(nav->viewControllers().back()->title(), "contacts");
    EXPECT_EQ(overlay(), nullptr);
    EXPECT_EQ(screen->continueButton()->currentTitle(), router->continueStringForCurrentRoute(2));
}

TEST_F(PostcardMessageScreen, ContinuingWithoutAHelloWaitsForItThenGoesOnOrShowsItsError)
{
    struct Case {
        const char* what;
        bool helloFails;
    };
    for (const Case& c : {Case{"hello answered", false}, Case{"hello fails", true}}) {
        SCOPED_TRACE(c.what);
        session->updateCardApiAuthentication(true);
        config->setHasRetrievedHello(false);
        if (c.helloFails)
            for (int attempt = 0; attempt < 4; ++attempt)
                service->enqueueFault("/hello", "reset");
        open();
        screen->messageTextView()->setText("Hi there");
        screen->textViewDidChange(*screen->messageTextView());
        config->setMessage(std::nullopt);
        ASSERT_TRUE(driver.tap(screen->continueButton()));
        EXPECT_NE(overlay(), nullptr) << "a hello is under way";
        if (c.helloFails) {
            // Its retries wait on the loop's clock.
            ASSERT_TRUE(testing_support::waitInRealTime(
                driver, [&] { return ui::AlertView::visibleAlert() != nullptr; }, 20))
                << service->log();
            EXPECT_EQ(nav->viewControllers().size(), 1u) << "stays";
            ui::AlertView::dismissAllWithoutCallbacks();
            continue;
        }
        ASSERT_TRUE(waitFor([&] { return nav->viewControllers().size() == 2; })) << service->log();
        EXPECT_EQ(config->message(), "Hi there") << "the card's message is kept for the order";
    }
}

TEST_F(PostcardMessageScreen, EachAppearanceTurnsTheCardToItsBackAndIsLogged)
{
    open();
    EXPECT_EQ(screen->productView()->position(), PCProductView::PositionBack);
    EXPECT_EQ(screen->title(), "Personalize");
    EXPECT_NE(screen->orderManager(), nullptr);
    ASSERT_TRUE(waitFor([&] { return eventsNamed("VIEW_message").size() == 1; })) << service->log();
}

TEST_F(PostcardMessageScreen, OffThePadTheEditorRidesOnTheKeyboardAndTheFlowMovesUp)
{
    open();
    const ui::Float flowTop = nav->view()->frame().minY();
    const ui::Float viewHeight = screen->view()->bounds().height();
    const ui::Rect panel = screen->messageContainerView()->frame();
    EXPECT_EQ(panel.minY(), viewHeight) << "waiting below the screen";

    ASSERT_TRUE(driver.tap(screen->messageButton()));
    driver.finishAnimations();
    ASSERT_TRUE(ui::Keyboard::shared().isVisible());
    const ui::Float keyboard = ui::Keyboard::shared().shownFrame().height();
    EXPECT_EQ(nav->view()->frame().minY(), flowTop - PCMessageViewController::kKeyboardLift);
    EXPECT_EQ(screen->messageContainerView()->frame().minY(),
              viewHeight - panel.height() - keyboard + PCMessageViewController::kKeyboardLift);

    screen->messageDoneButtonTouched();
    driver.finishAnimations();
    EXPECT_FALSE(ui::Keyboard::shared().isVisible());
    EXPECT_EQ(nav->view()->frame().minY(), flowTop);
    EXPECT_EQ(screen->messageContainerView()->frame().minY(), viewHeight);
    EXPECT_EQ(screen->state(), PCMessageViewController::StateNone);
}

}  // namespace
