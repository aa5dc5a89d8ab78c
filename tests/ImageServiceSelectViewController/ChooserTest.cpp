// The share-target chooser: each destination button hands the chooser's
// image to the share manager, Cancel reaches the delegate, and the buttons
// can be switched off for a while.

#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"

#include "FacebookShareTestSupport.h"
#include "ServicesSetUpWithoutService.h"
#include "ShareTestNetwork.h"

#include "ShareManager/PhotoAppLink/PALSendToController.h"
#include "ShareManager/VTShareManager.h"
#include "ShareManager/flickr/VTFlickrShareManager.h"
#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "postcard/screens/PCModalManager.h"
#include "postcard/service/PCNetworkOperation.h"
#include "postcard/session/PCPhotoManager.h"

#include "services/ClassLookup.h"
#include "services/ComposeViewController.h"
#include "services/Pasteboard.h"
#include "services/PrintInteractionController.h"

#include "support/LogCapture.h"
#include "support/ScreenTest.h"
#include "support/SettingsFile.h"
#include "support/TestHome.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/PostcardFakeService.h"

#include "uikit/Button.h"
#include "uikit/NavigationController.h"
#include "uikit/PopoverController.h"

#include "network/RoutingTableProvider.h"

#include "foundation/Paths.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

class Cancels : public ImageServiceSelectViewControllerDelegate {
public:
    void imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& chooser) override
    {
        ++count;
        chooser.dismissViewController(false);
    }
    int count = 0;
};

class ChooserTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        root = show(std::make_shared<ui::ViewController>());
        chooser = std::make_shared<ImageServiceSelectViewController>();
        std::vector<uint8_t> pixels(32 * 24 * 4, 0xFF);
        chooser->setImage(gfx::Image::make(gfx::Bitmap::create(32, 24, gfx::AlphaInfo::NoneSkipFirst, pixels).value()));
        chooser->setDelegate(delegate);
        root->presentViewController(chooser, false);
        settle();
    }
    void TearDown() override
    {
        svc::PrintInteractionController::sharedPrintController()->dismissAnimated(false);
        ui::AlertView::dismissAllWithoutCallbacks();
        testing_support::writeSettingsFile("");
    }
    bool waitForMessage(const std::string& start)
    {
        return fnd::RunLoop::main().runUntil(
            [&] { return driver.visibleAlert() && driver.visibleAlert()->message().starts_with(start); }, 30);
    }
    static size_t filesIn(const std::string& folder)
    {
        std::error_code error;
        return size_t(std::distance(std::filesystem::directory_iterator(folder, error), {}));
    }

    std::shared_ptr<ui::ViewController> root;
    std::shared_ptr<ImageServiceSelectViewController> chooser;
    std::shared_ptr<Cancels> delegate = std::make_shared<Cancels>();
};

TEST_F(ChooserTest, EachDestinationGetsTheChoosersImage)
{
    const std::string album = testing_support::makeTempFolder("album");
    testing_support::writeSettingsFile("photo_library = " + album + "\n");
    std::filesystem::remove_all(fnd::Paths::documentsDirectory());

    ASSERT_TRUE(tapTitled("Photo Album"));
    ASSERT_TRUE(
        waitForMessage("Image saved to your photo albums (" + fnd::Paths::abbreviatingWithTildeInPath(album) + ")"));
    EXPECT_EQ(filesIn(album), 1u);
    ui::AlertView::dismissAllWithoutCallbacks();

    ASSERT_TRUE(tapTitled("Documents"));
    ASSERT_TRUE(waitForMessage("Image saved to your documents folder"));
    EXPECT_EQ(filesIn(fnd::Paths::documentsDirectory()), 1u);
    ui::AlertView::dismissAllWithoutCallbacks();

    ASSERT_TRUE(tapTitled("Clipboard"));
    ASSERT_TRUE(waitForMessage("Image has been copied to clipboard."));
    ASSERT_TRUE(svc::Pasteboard::generalPasteboard()->image());
    EXPECT_EQ(svc::Pasteboard::generalPasteboard()->image()->pixelWidth(), 32);
    ui::AlertView::dismissAllWithoutCallbacks();

    // Online, without a mail account: the manager says so.
    auto online = std::make_shared<net::FixedRoutingTable>(
        net::RoutingTable{{{"eth0", true, false, {{*net::IPAddress::parse("192.0.2.10"), 24}}}},
                          {{*net::IPAddress::parse("0.0.0.0"), 0, "eth0"}}});
    net::RoutingTableProvider::setCurrent(online);
    ASSERT_TRUE(tapTitled("Mail"));
    ASSERT_TRUE(waitForMessage("Set mail_smtp_url and mail_from in the settings file\n" + fnd::Settings::filePath()));
    net::RoutingTableProvider::setCurrent(nullptr);
    ui::AlertView::dismissAllWithoutCallbacks();

    ui::View* print = driver.findByTitle("Print");
    ASSERT_TRUE(print);
    ASSERT_TRUE(driver.tap(print));
    settle();
    const auto printer = svc::PrintInteractionController::sharedPrintController();
    const auto* item = std::get_if<gfx::ImageRef>(&printer->printingItem());
    ASSERT_TRUE(item);
    EXPECT_EQ(*item, chooser->image());
    auto popovers = ui::PopoverController::visiblePopovers();
    ASSERT_EQ(popovers.size(), 1u);
    EXPECT_EQ(popovers[0]->anchorRect(),
              print->convertRectToView(ui::Rect(0, 0, print->frame().width(), print->frame().height()), nullptr));

    printer->dismissAnimated(false);
    settle();

    // Postcards: the client gets the chooser's image and comes up over the
    // chooser, in its card on the pad; its Cancel closes the card.
    testing_support::writeSettingsFile(
        testing_support::PostcardFakeService::settingsWithoutService(std::string(40, 'K')));
    ASSERT_TRUE(tapTitled("Postcard"));
    settle();
    const auto& cards = PCModalManager::sharedManager()._modalViewPairs();
    ASSERT_EQ(cards.size(), 1u);
    const auto postcard = std::dynamic_pointer_cast<PCPostcardController>(cards[0]->presentedViewController);
    ASSERT_TRUE(postcard);
    EXPECT_EQ(cards[0]->owner, chooser);
    EXPECT_EQ(postcard->photoManager()->firstOriginalAsset(), chooser->image());
    EXPECT_EQ(root->presentedViewController(), chooser) << "the chooser stays";
    driver.advance(1);  // the card has slid in
    static_cast<ui::Button&>(*postcard->topViewController()->navigationItem().leftBarButtonItem()->customView())
        .sendActionsForControlEvents(ui::ControlEventTouchUpInside);
    EXPECT_FALSE(VTShareManager::defaultManager()->shareWithSencerelyCompletionBlock())
        << "the cancel reached the host";
    driver.advance(2);
    EXPECT_TRUE(cards.empty());
    // The card's hello went to a port nothing listens on, which the client
    // tells at once; its alert is closed as the user would.
    ASSERT_TRUE(waitForMessage("The postcard service cannot be reached."));
    ui::AlertView::dismissAllWithoutCallbacks();

    // Partner applications: the send-to screen with the chooser's image, in
    // a navigation controller over the chooser.
    ASSERT_TRUE(tapTitled("Partner Apps"));
    settle();
    auto navigation = std::dynamic_pointer_cast<ui::NavigationController>(chooser->presentedViewController());
    ASSERT_TRUE(navigation);
    auto sendTo = std::dynamic_pointer_cast<PALSendToController>(navigation->viewControllers().front());
    ASSERT_TRUE(sendTo);
    EXPECT_EQ(sendTo->image(), chooser->image());
    EXPECT_EQ(root->presentedViewController(), chooser) << "the chooser stays";
}

// The postcard service down: each tap on Postcard meets one failure, so the
// log has one line for it, naming the host and the hello's path, however
// many requests the client had under way; the missing analytics address
// is said at most once in the run.
TEST_F(ChooserTest, APostcardServiceThatIsDownIsOneLogLinePerTap)
{
    const testing_support::RefusingLoopbackPort refusing;
    const std::string host = "127.0.0.1:" + std::to_string(refusing.port());
    testing_support::writeSettingsFile("postcard_api_host = " + host +
                                       "\npostcard_hello_key = " + testing_support::PostcardFakeService::kHelloKey +
                                       "\npostcard_application_key = " + std::string(40, 'K') + "\n");
    testing_support::LogCapture log;
    const auto transfersEnded = [] {
        return fnd::RunLoop::main().runUntil(
            [] { return PCNetworkOperation::sharedNetworkOperationQueue()->operationCount() == 0; }, 30);
    };
    for (int tap = 1; tap <= 2; ++tap) {
        SCOPED_TRACE(tap);
        ASSERT_TRUE(tapTitled("Postcard"));
        ASSERT_TRUE(waitForMessage("The postcard service cannot be reached."));
        ui::AlertView::dismissAllWithoutCallbacks();
        // The countries, asked beside the hello once the bundled list is
        // read, have failed too by then.
        fnd::RunLoop::main().runFor(0.5);
        ASSERT_TRUE(transfersEnded());
        settle();
        const auto& cards = PCModalManager::sharedManager()._modalViewPairs();
        ASSERT_EQ(cards.size(), 1u);
        const auto postcard = std::dynamic_pointer_cast<PCPostcardController>(cards[0]->presentedViewController);
        ASSERT_TRUE(postcard);
        static_cast<ui::Button&>(*postcard->topViewController()->navigationItem().leftBarButtonItem()->customView())
            .sendActionsForControlEvents(ui::ControlEventTouchUpInside);
        driver.advance(2);
        ASSERT_TRUE(cards.empty());
    }
    // One line in all: the second tap's failure has the same cause as the first.
    EXPECT_EQ(log.count("request failed"), 1u) << log.text();
    EXPECT_EQ(log.count("Postcard request failed: " + host + " /hello: "), 1u) << log.text();
    EXPECT_LE(log.count("postcard_analytics_url is not set"), 1u) << log.text();
}

TEST_F(ChooserTest, DocumentsSavesTheImageAndCancelReachesTheDelegate)
{
    screenshot();  // with KESTROVA_SCREENSHOTS set, the chooser as it looks
    std::filesystem::remove_all(fnd::Paths::documentsDirectory());
    ASSERT_TRUE(tapTitled("Documents"));
    ASSERT_TRUE(waitForMessage("Image saved to your documents folder ("));
    EXPECT_EQ(filesIn(fnd::Paths::documentsDirectory()), 1u);
    ASSERT_TRUE(driver.pressAlertButton("OK"));

    ASSERT_TRUE(tapTitled("Cancel"));
    EXPECT_EQ(delegate->count, 1);
    EXPECT_FALSE(root->presentedViewController());
}

TEST_F(ChooserTest, ButtonsTakeOneTouchAtATimeAndKeepTheirLookWhileOff)
{
    ASSERT_EQ(chooser->buttons().size(), 12u);
    for (const auto& button : chooser->buttons()) {
        EXPECT_TRUE(button->isExclusiveTouch());
        EXPECT_FALSE(button->adjustsImageWhenDisabled());
    }
    EXPECT_TRUE(chooser->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::LandscapeLeft));
    EXPECT_FALSE(chooser->shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation::Portrait));

    chooser->disableButtonsForDefaultTimeInterval(nullptr);
    driver.advance(0.3);
    chooser->disableButtonsForTimeInterval(0.5);
    driver.advance(0.19);
    for (const auto& button : chooser->buttons())
        EXPECT_FALSE(button->isEnabled());
    driver.advance(0.01);
    for (const auto& button : chooser->buttons())
        EXPECT_TRUE(button->isEnabled()) << "the first timer turns every button on";

    chooser->viewDidUnload();
    EXPECT_TRUE(chooser->buttons().empty());
}

TEST_F(ChooserTest, TwoTouchesOnTwoButtonsActOnce)
{
    std::filesystem::remove_all(fnd::Paths::documentsDirectory());
    const int64_t before = svc::Pasteboard::generalPasteboard()->changeCount();
    const ui::Point documents = driver.centerOf(*driver.findByTitle("Documents"));
    const ui::Point clipboard = driver.centerOf(*driver.findByTitle("Clipboard"));
    driver.touchDown(documents, 1);
    driver.touchDown(clipboard, 2);
    driver.touchUp(documents, 1);
    driver.touchUp(clipboard, 2);
    ASSERT_TRUE(waitForMessage("Image saved to your documents folder"));
    settle();
    EXPECT_EQ(filesIn(fnd::Paths::documentsDirectory()), 1u);
    EXPECT_EQ(svc::Pasteboard::generalPasteboard()->changeCount(), before) << "the second touch did nothing";
}

// The four web services: each gets the chooser's image, and whatever they
// bring up (the system's Twitter sheet, the Facebook sheet, the caption form)
// comes over the chooser, which stays. Offline, each says only that.
TEST_F(ChooserTest, TheServiceButtonsHandTheChoosersImageToTheirRuns)
{
    testing_support::writeSettingsFile(share_test::everyServiceSetUpWithoutService());
    share_test::TestNetwork network(share_test::TestNetwork::State::Offline);
    for (const char* service : {"Facebook", "Twitter", "Flickr", "Tumblr"}) {
        SCOPED_TRACE(service);
        const size_t alertsBefore = ui::AlertView::shownCount();
        ASSERT_TRUE(tapTitled(service));
        settle();
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), "Network is not available");
        EXPECT_EQ(ui::AlertView::shownCount(), alertsBefore + 1);
        EXPECT_FALSE(chooser->presentedViewController());
        ui::AlertView::dismissAllWithoutCallbacks();
    }
    network.set(share_test::TestNetwork::State::Online);
    const std::shared_ptr<VTShareManager> manager = VTShareManager::defaultManager();
    for (const auto& window : ui::Application::sharedApplication().windows())
        if (window.get() == &driver.window())
            ui::Application::sharedApplication().setDelegate(std::make_shared<share_test::WindowDelegate>(window));

    // Facebook, signed in and past the consent: its sheet gets the image.
    auto facebookClient = std::make_shared<facebook_share_test::ScriptedFacebookClient>();
    facebookClient->sheetShows = true;
    fnd::UserDefaults::standard().setBool(false, kShowVorteskaAlert);
    manager->setFacebookShareManagerForTesting(std::make_shared<VTFacebookShareManager>(facebookClient));
    ASSERT_TRUE(tapTitled("Facebook"));
    settle();
    ASSERT_EQ(facebookClient->sheets.size(), 1u);
    EXPECT_EQ(facebookClient->sheets[0].image, chooser->image());
    manager->setFacebookShareManagerForTesting(nullptr);

    // Twitter through the system's sheet, over the chooser.
    svc::setClassExistsOverrideForTesting([](std::string_view name) { return name == "SLComposeViewController"; });
    svc::ComposeViewController::setServiceForTesting(
        {[](svc::ComposeServiceType) { return true; },
         [](svc::ComposeServiceType type) { return std::make_shared<svc::ComposeViewController>(type); }});
    ASSERT_TRUE(tapTitled("Twitter"));
    settle();
    auto sheet = std::dynamic_pointer_cast<svc::ComposeViewController>(chooser->presentedViewController());
    svc::setClassExistsOverrideForTesting({});
    svc::ComposeViewController::setServiceForTesting({});
    ASSERT_TRUE(sheet);
    EXPECT_EQ(sheet->images(), std::vector<gfx::ImageRef>{chooser->image()});
    sheet->dismissViewController(false);
    settle();

    // Flickr and Tumblr, signed in: the caption form with the image, laid
    // over the chooser.
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value("T"), kFlickrAuthTokenKey);
    defaults.setObject(fnd::Value("key"), kTumblrAccessTokenKey);
    defaults.setObject(fnd::Value("secret"), kTumblrAccessTokenSecretKey);
    defaults.setObject(fnd::Value(std::string("a.example.com")), kTumblrSelectedBlogAddressKey);
    manager->tumblrShareManager()->loadUserData();
    for (const char* service : {"Flickr", "Tumblr"}) {
        SCOPED_TRACE(service);
        ASSERT_TRUE(tapTitled(service));
        settle();
        auto form = manager->imageServicePreUploadingViewController();
        ASSERT_TRUE(form);
        EXPECT_EQ(form->image(), chooser->image());
        EXPECT_EQ(form->view()->superview(), chooser->view().get());
        manager->imageServicePreUploadingViewControllerDidFinish(*form);
    }
    manager->flickrShareManager()->logoutFromFlickr();
    manager->tumblrShareManager()->logoutWithLoginAgain(false);
    EXPECT_EQ(root->presentedViewController(), chooser) << "the chooser stays";
}

}  // namespace
