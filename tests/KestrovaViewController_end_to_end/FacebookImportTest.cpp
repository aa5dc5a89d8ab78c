// Photos brought in from Facebook, reached by taps on the start screen's
// Facebook and the import panel's From Facebook: the network check, the
// consent that comes first when it is due, and the picker's answer.

#include "MainScreenTest.h"

#include "ShareManager/UI/VTUIAlertView.h"
#include "ShareManager/VTShareManager.h"
#include "facebook/FCDialogTestSupport.h"
#include "facebook/PhotoPatternTestSupport.h"
#include "facebook/VTFacebookCachedToken.h"
#include "facebook/picker/VTFacebookAlbumsController.h"
#include "facebook/picker/VTFacebookImagePickerController.h"
#include "facebook/picker/VTFacebookPhotoListController.h"
#include "facebook/picker/VTFacebookPhotosController.h"
#include "facebook/picker/VTWaitingLock.h"

#include "facebook/session/FCSession.h"
#include "facebook/session/FCSessionTokenCachingStrategy.h"
#include "facebook/session/VTFacebookSession.h"

#include "support/LogCapture.h"
#include "support/RealTimeWait.h"
#include "support/loopback/FacebookFakeService.h"

#include "uikit/ImageView.h"
#include "uikit/TableViewCell.h"

#include "network/RoutingTableProvider.h"

#include <algorithm>

namespace {

using kestrova_test::MainScreenTest;
using kestrova_test::photo;

using testing_support::FacebookFakeService;

constexpr const char* kImportToken = "IMPORT-TOKEN-3";

// Every reachability check of a case reads the network the case sets: a wired
// machine with a default route, unless a case takes the route away. The fake
// service answers the picker, whose session opens on a cached token.
class FacebookImportTest : public MainScreenTest {
protected:
    void SetUp() override
    {
        MainScreenTest::SetUp();
        net::RoutingTableProvider::setCurrent(network);
        fake = FacebookFakeService::start();
        resetFacebook();
        ASSERT_TRUE(picker_test::cacheWrapperToken(kImportToken));
    }
    void TearDown() override
    {
        MainScreenTest::TearDown();
        resetFacebook();
        fake.reset();
        net::RoutingTableProvider::setCurrent(nullptr);
    }
    static void resetFacebook()
    {
        VTFacebookSession::resetForTesting();
        FCSession::resetForTesting();
        VTWaitingLock::resetForTesting();
    }
    bool waitFor(const std::function<bool()>& condition)
    {
        return testing_support::waitInRealTime(driver, condition, 30);
    }
    static std::vector<std::string> files(const char* className)
    {
        auto names = fnd::FileManager::contentsOfDirectory(VTFacebookImagePickerBaseController::tempPath(className));
        return names ? *names : std::vector<std::string>{};
    }
    static net::IPAddress ip(const char* text) { return *net::IPAddress::parse(text); }
    static net::RoutingTable wired()
    {
        return {{{"lo", true, true, {{ip("127.0.0.1"), 8}}}, {"eth0", true, false, {{ip("192.0.2.10"), 24}}}},
                {{ip("0.0.0.0"), 0, "eth0"}}};
    }

    // A photo open and the toolbar's Open tapped: the import panel.
    std::shared_ptr<KestrovaViewController> screenWithImportPanel()
    {
        auto c = showMainScreen();
        loadPhoto(*c);
        EXPECT_TRUE(tapTitled("Open"));
        return c;
    }
    // The start screen's Facebook tapped, the picker opened from it (the
    // consent given earlier).
    std::shared_ptr<KestrovaViewController> mainScreenWithPicker()
    {
        defaults().setBool(false, kShowVorteskaAlert);
        auto c = showMainScreen();
        EXPECT_TRUE(tapTitled("Facebook"));
        return c;
    }
    ui::View* importPanel()
    {
        ui::View* cancel = driver.findByAccessibilityLabel("cancel import");
        return cancel ? cancel->superview() : nullptr;
    }
    static VTFacebookImagePickerController* presentedPicker(KestrovaViewController& c)
    {
        auto* navigation = dynamic_cast<ui::NavigationController*>(c.modalViewController().get());
        return navigation ? dynamic_cast<VTFacebookImagePickerController*>(navigation->topViewController()) : nullptr;
    }

    // The friend list's visible rows, top first; each one but Cy Dale's (the
    // fake has no picture for him) shows a picture.
    static std::vector<std::string> friendRowsCheckingPictures(ui::TableView& friends)
    {
        friends.layoutIfNeeded();
        std::vector<std::string> rows;
        for (const ui::IndexPath& row : friends.indexPathsForVisibleRows()) {
            auto cell = friends.cellForRowAtIndexPath(row);
            rows.push_back(cell->textLabel()->text());
            if (cell->textLabel()->text() != "Cy Dale") {
                EXPECT_NE(cell->imageView()->image(), VTFacebookImagePickerBaseController::placeholderThumbnailImage())
                    << cell->textLabel()->text();
            }
        }
        return rows;
    }

    std::shared_ptr<net::FixedRoutingTable> network = std::make_shared<net::FixedRoutingTable>(wired());
    std::unique_ptr<FacebookFakeService> fake;
};

TEST_F(FacebookImportTest, OfflineSaysSoAndGoesBackToTheMenu)
{
    network->setTable(net::RoutingTable{});
    auto c = showMainScreen();
    ASSERT_TRUE(tapTitled("Facebook"));
    ui::AlertView* alert = driver.visibleAlert();
    ASSERT_TRUE(alert);
    EXPECT_EQ(alert->title(), "Network is not available");
    EXPECT_FALSE(c->modalViewController()) << "no picker";
    EXPECT_EQ(c->start_view()->alpha(), 1);
}

TEST_F(FacebookImportTest, ConsentComesFirstAndOnlyOkOpensThePicker)
{
    auto c = screenWithImportPanel();
    ui::View* panel = importPanel();
    ASSERT_TRUE(panel);

    ASSERT_TRUE(tapTitled("From Facebook"));
    ui::AlertView* consent = driver.visibleAlert();
    ASSERT_TRUE(consent);
    EXPECT_TRUE(dynamic_cast<VTUIAlertView*>(consent)) << "the buttons run blocks";
    EXPECT_EQ(consent->title(), "Info");
    EXPECT_FALSE(c->modalViewController()) << "nothing before the answer";
    ASSERT_TRUE(driver.pressAlertButton("Deny"));
    settle();
    EXPECT_FALSE(c->modalViewController());
    EXPECT_FALSE(driver.visibleAlert());
    EXPECT_EQ(panel->alpha(), 1) << "the panel stays";
    EXPECT_EQ(defaults().objectForKey(kShowVorteskaAlert), fnd::Value(true)) << "asked again next time";

    ASSERT_TRUE(tapTitled("From Facebook"));
    ASSERT_TRUE(driver.visibleAlert()) << "the consent is still due";
    ASSERT_TRUE(driver.pressAlertButton("Ok"));
    settle();
    EXPECT_TRUE(presentedPicker(*c));
    EXPECT_EQ(panel->alpha(), 0);
    EXPECT_EQ(defaults().objectForKey(kShowVorteskaAlert), fnd::Value(false));
}

TEST_F(FacebookImportTest, PickerListsFriendsAndAlbumsAndItsCancelGoesBackToTheMenu)
{
    testing_support::LogCapture log;
    auto c = mainScreenWithPicker();
    EXPECT_FALSE(driver.visibleAlert());
    auto* picker = presentedPicker(*c);
    ASSERT_TRUE(picker);
    const std::weak_ptr<ui::Responder> first = picker->weak_from_this();
    ASSERT_TRUE(waitFor([&] { return picker->friends() && !VTWaitingLock::overlay(); })) << fake->log();
    driver.window().layoutIfNeeded();  // the rows start their pictures
    ASSERT_TRUE(waitFor([&] { return picker->activeDownloads().empty(); })) << fake->log();
    settle();

    ui::TableView& friends = *picker->tableView();
    EXPECT_EQ(friendRowsCheckingPictures(friends),
              (std::vector<std::string>{"Me", "Alex Brook", "bo al-Amin", "Cy Dale"}));

    driver.tap(driver.centerOf(*friends.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0))));
    settle();
    auto* albums = dynamic_cast<VTFacebookAlbumsController*>(picker->navigationController()->topViewController());
    ASSERT_TRUE(albums);
    EXPECT_EQ(albums->title(), "Alex Brook");
    ASSERT_TRUE(waitFor([&] { return albums->albums() && !VTWaitingLock::overlay(); })) << fake->log();
    driver.window().layoutIfNeeded();
    ASSERT_TRUE(waitFor([&] { return albums->activeDownloads().empty(); })) << fake->log();
    settle();
    EXPECT_EQ(files(VTFacebookAlbumsController::kClassName).size(), FacebookFakeService::kAlbumIDs.size());

    driver.window().layoutIfNeeded();
    ASSERT_TRUE(driver.tap(picker->navigationController()->navigationBar()->rightView()));
    settle();
    EXPECT_FALSE(c->modalViewController()) << "the picker is dismissed";
    EXPECT_EQ(c->start_view()->alpha(), 1) << "back at the main menu";
    EXPECT_FALSE(c->selected_image());
    EXPECT_TRUE(first.expired()) << "the cancelled picker is let go";
    EXPECT_TRUE(files(VTFacebookImagePickerController::kClassName).empty());
    EXPECT_TRUE(files(VTFacebookAlbumsController::kClassName).empty());
    EXPECT_FALSE(log.contains(kImportToken)) << log.text();

    // The picker was forgotten: the next import presents a new one.
    ASSERT_TRUE(tapTitled("Facebook"));
    EXPECT_TRUE(presentedPicker(*c));
}

// With no token cached the picker signs in through the login dialog, whose
// page the fake serves over TLS. A suite of its own: a process loads one
// https page in its web views.
class FacebookImportSignInTest : public FacebookImportTest {
protected:
    void SetUp() override
    {
        FacebookImportTest::SetUp();
        FCSessionTokenCachingStrategy().clearToken();
    }
};

TEST_F(FacebookImportSignInTest, PickerSignsInThroughTheLoginDialogThenListsTheFriends)
{
    testing_support::LogCapture log;
    auto c = mainScreenWithPicker();
    auto* picker = presentedPicker(*c);
    ASSERT_TRUE(picker);
    const std::weak_ptr<ui::Responder> pickerAlive = picker->weak_from_this();

    std::shared_ptr<FCLoginDialog> dialog;
    ASSERT_TRUE(waitFor([&] {
        const std::shared_ptr<FCSession> session = VTFacebookSession::sharedSession().value();
        dialog = session ? session->loginDialog() : nullptr;
        return dialog && !dialog->webView().isLoading() &&
            dialog->webView().stringByEvaluatingJavaScriptFromString("document.readyState") == "complete";
    })) << fake->log();
    EXPECT_FALSE(picker->friends()) << "nothing is asked before the sign-in";
    ASSERT_TRUE(fc_dialog_test::tapPageElement(driver, dialog->webView(), "approve"))
        << dialog->webView().stringByEvaluatingJavaScriptFromString("document.body.innerText");
    ASSERT_TRUE(waitFor([&] { return picker->friends() && !VTWaitingLock::overlay(); })) << fake->log();
    driver.window().layoutIfNeeded();  // the rows start their pictures
    ASSERT_TRUE(waitFor([&] { return picker->activeDownloads().empty(); })) << fake->log();
    settle();

    EXPECT_EQ(VTFacebookSession::accessToken(), FacebookFakeService::kDialogToken);
    EXPECT_EQ(FCSessionTokenCachingStrategy().fetchTokenInformation()[FCTokenInformationTokenKey].string(),
              FacebookFakeService::kDialogToken);
    const auto me = fake->requestsTo(FacebookFakeService::kGraphName, "/me");
    ASSERT_EQ(me.size(), 1u);
    EXPECT_NE(std::find(me[0].query.begin(), me[0].query.end(),
                        std::pair<std::string, std::string>("access_token", FacebookFakeService::kDialogToken)),
              me[0].query.end())
        << "the friend list is read with the dialog's token";
    EXPECT_EQ(friendRowsCheckingPictures(*picker->tableView()),
              (std::vector<std::string>{"Me", "Alex Brook", "bo al-Amin", "Cy Dale"}));

    driver.window().layoutIfNeeded();
    ASSERT_TRUE(driver.tap(picker->navigationController()->navigationBar()->rightView()));
    settle();
    EXPECT_FALSE(c->modalViewController()) << "the picker is dismissed";
    EXPECT_EQ(c->start_view()->alpha(), 1) << "back at the main menu";
    EXPECT_TRUE(pickerAlive.expired());
    EXPECT_TRUE(files(VTFacebookImagePickerController::kClassName).empty());
    EXPECT_FALSE(log.contains(FacebookFakeService::kDialogToken)) << log.text();
}

TEST_F(FacebookImportTest, APhotoChosenThroughThePickerBecomesTheWorkingImage)
{
    testing_support::LogCapture log;
    auto c = mainScreenWithPicker();
    auto* picker = presentedPicker(*c);
    ASSERT_TRUE(picker);
    const std::weak_ptr<ui::Responder> pickerAlive = picker->weak_from_this();
    ui::NavigationController& navigation = *picker->navigationController();
    ASSERT_TRUE(waitFor([&] { return picker->friends() && !VTWaitingLock::overlay(); })) << fake->log();
    settle();

    // A friend, then the album of photos (the fourth).
    picker->tableView()->layoutIfNeeded();
    driver.tap(driver.centerOf(*picker->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0))));
    settle();
    auto* albums = dynamic_cast<VTFacebookAlbumsController*>(navigation.topViewController());
    ASSERT_TRUE(albums);
    ASSERT_TRUE(waitFor([&] { return albums->albums() && !VTWaitingLock::overlay(); })) << fake->log();
    settle();
    albums->tableView()->layoutIfNeeded();
    driver.tap(driver.centerOf(*albums->tableView()->cellForRowAtIndexPath(ui::IndexPath::forRow(3, 0))));
    settle();

    // The grid, a photo, a swipe to the next one.
    auto* grid = dynamic_cast<VTFacebookPhotoListController*>(navigation.topViewController());
    ASSERT_TRUE(grid);
    EXPECT_EQ(grid->title(), FacebookFakeService::kAlbumNames[3]);
    ASSERT_TRUE(waitFor([&] {
        return grid->photos() && !VTWaitingLock::overlay() && grid->activeDownloads().empty() &&
            grid->gridView()->visibleCells().size() == FacebookFakeService::kAlbumPhotoIDs.size();
    })) << fake->log();
    settle();
    VTGridViewCellRef first;
    for (const auto& cell : grid->gridView()->visibleCells())
        if (cell->index() == 0)
            first = cell;
    ASSERT_TRUE(first);
    driver.tap(driver.centerOf(*first));
    settle();
    auto* browser = dynamic_cast<VTFacebookPhotosController*>(navigation.topViewController());
    ASSERT_TRUE(browser);
    EXPECT_EQ(browser->index(), 0);
    const ui::Point middle = driver.centerOf(*browser->scrollView());
    // A flick to the left: a few frames of a quick finger.
    driver.touchDown(middle);
    for (int frame = 1; frame <= 6; ++frame) {
        driver.advance(1.0 / 60);
        driver.touchMove(ui::Point{middle.x - 60 * frame, middle.y});
    }
    driver.touchUp(ui::Point{middle.x - 360, middle.y});
    settle();
    ASSERT_EQ(browser->index(), 1);

    // Done: the full size of that photo becomes the main screen's photo.
    driver.window().layoutIfNeeded();
    ASSERT_TRUE(driver.tap(navigation.navigationBar()->rightView()));
    ASSERT_TRUE(waitFor([&] { return !c->modalViewController(); })) << fake->log();
    settle();
    const std::string chosen = FacebookFakeService::kAlbumPhotoIDs[1];
    ASSERT_TRUE(c->selected_image());
    EXPECT_EQ(c->selected_image()->size(), gfx::Size(2048, 1536));
    EXPECT_EQ(photo_picker_test::quarterColours(*c->selected_image()), FacebookFakeService::photoPattern(chosen));
    EXPECT_EQ(c->fhotoFrom(), KestrovaViewController::kFromFacebook);
    EXPECT_EQ(
        fake->hitCount(FacebookFakeService::kPictureCDNName, FacebookFakeService::photoImagePath(chosen, 2048, 1536)),
        1);

    EXPECT_TRUE(pickerAlive.expired()) << "the main screen let the picker go";
    for (const char* className : {VTFacebookImagePickerController::kClassName, VTFacebookAlbumsController::kClassName,
                                  VTFacebookPhotoListController::kClassName, VTFacebookPhotosController::kClassName})
        EXPECT_TRUE(files(className).empty()) << className;
    EXPECT_FALSE(log.contains(kImportToken)) << log.text();
}

TEST_F(FacebookImportTest, PickedPhotoLoadsAsAFacebookPhoto)
{
    defaults().setBool(false, kShowVorteskaAlert);
    defaults().setBool(true, OptionsViewControllerShowSqareCropKey);
    auto c = showMainScreen();
    ASSERT_TRUE(tapTitled("Facebook"));
    ASSERT_TRUE(presentedPicker(*c));

    // What the picker's callback hands over when the user picks a photo.
    c->facebookPickerFinished(photo(30, 20));
    settle();
    EXPECT_FALSE(c->modalViewController());
    EXPECT_EQ(c->fhotoFrom(), KestrovaViewController::kFromFacebook);
    ASSERT_TRUE(c->selected_image());
    EXPECT_EQ(c->selected_image()->size(), gfx::Size(30, 20));
    EXPECT_FALSE(c->squareImageMakerController()) << "a Facebook photo is never offered the square maker";
}

}  // namespace
