#include "VTFacebookPickerTestSupport.h"
#include "VTFacebookSessionTestSupport.h"

#include "facebook/requests/FCRequestConnection.h"

#include "foundation/FileManager.h"
#include "foundation/Paths.h"
#include "foundation/UserDefaults.h"

#include <algorithm>

namespace {

using namespace picker_test;
using Reply = FacebookFakeService::Reply;

class VTFacebookImagePickerControllerTest : public PickerScreenTest {
protected:
    static std::string friendsFolder()
    {
        return VTFacebookImagePickerBaseController::tempPath(VTFacebookImagePickerController::kClassName);
    }
    static std::vector<std::string> everyone()
    {
        std::vector<std::string> rows{"Me"};
        rows.insert(rows.end(), FacebookFakeService::kFriendNames.begin(), FacebookFakeService::kFriendNames.end());
        return rows;
    }
    // The picker presented and its list loaded, pictures arrived.
    VTFacebookImagePickerController& loadedList()
    {
        picker = presentPicker();
        settle();
        VTFacebookImagePickerController& list = friendList(*picker);
        EXPECT_TRUE(waitForList(list)) << fake->log();
        EXPECT_TRUE(waitFor([&] { return list.activeDownloads().empty(); })) << fake->log();
        settle();
        return list;
    }
    ui::View* barButton(bool right)
    {
        driver.window().layoutIfNeeded();
        return right ? picker->navigationBar()->rightView() : picker->navigationBar()->leftView();
    }

    std::shared_ptr<ui::NavigationController> picker;
};

TEST_F(VTFacebookImagePickerControllerTest, LoadsMeThenTheFriendsBehindTheOverlayThenRevealsThem)
{
    // The friends wait at the service until the overlay has been checked: let
    // through, they could arrive during a settle, which runs the reveal out.
    fake->holdReplies(FacebookFakeService::kGraphName, "/me/friends");
    picker = presentPicker();
    settle();
    VTFacebookImagePickerController& list = friendList(*picker);
    EXPECT_EQ(list.title(), "Friend List");
    ASSERT_TRUE(VTWaitingLock::overlay());
    EXPECT_EQ(VTWaitingLock::overlay()->superview(), picker->view().get()) << "the bar is covered too";
    ASSERT_TRUE(barButton(true));
    driver.tap(driver.centerOf(*barButton(true)));
    settle();
    EXPECT_TRUE(endings.empty()) << "Cancel cannot be reached while the list loads";

    fake->releaseReplies(FacebookFakeService::kGraphName, "/me/friends");
    ASSERT_TRUE(waitFor([&] { return list.friends().has_value() && list.tableView()->alpha() == 1; })) << fake->log();
    const float start = list.tableView()->layer().presentation().opacity;
    driver.advance(0.2);
    const float halfway = list.tableView()->layer().presentation().opacity;
    EXPECT_GT(halfway, start);
    EXPECT_LT(halfway, 1.0f);
    driver.advance(0.21);
    EXPECT_FLOAT_EQ(list.tableView()->layer().presentation().opacity, 1.0f);
    EXPECT_FALSE(VTWaitingLock::overlay()) << "the overlay has gone";

    EXPECT_EQ(rowTitles(*list.tableView()), everyone());
    std::vector<std::string> graphPaths;
    for (const auto& request : fake->requests())
        if (request.host == FacebookFakeService::kGraphName &&
            (request.path == "/me" || request.path == "/me/friends")) {
            graphPaths.push_back(request.path);
            EXPECT_NE(std::find(request.query.begin(), request.query.end(),
                                std::pair<std::string, std::string>("access_token", kPickerToken)),
                      request.query.end());
        }
    EXPECT_EQ(graphPaths, (std::vector<std::string>{"/me", "/me/friends"}));
    EXPECT_TRUE(endings.empty());
}

// A name is found however its case is typed, accented capitals included:
// a person types "noor" for Noor Haddad.
TEST_F(VTFacebookImagePickerControllerTest, SearchIgnoresCaseKeepsMeAndCancelShowsEveryoneAgain)
{
    fake->script(FacebookFakeService::kGraphName, "/me/friends",
                 Reply{.body = R"({"data": [{"id": "200001", "name": "Noor Haddad"},)"
                               R"( {"id": "200002", "name": "\u00c9lise Marchand"},)"
                               R"( {"id": "200003", "name": "Cy Dale"}]})"});
    VTFacebookImagePickerController& list = loadedList();
    ui::SearchBar& search = *list.searchBar();
    ui::TableView& table = *list.tableView();
    const std::vector<std::string> all{"Me", "Noor Haddad", "\u00c9lise Marchand", "Cy Dale"};
    ASSERT_EQ(rowTitles(table), all);
    driver.tap(&search.textField());
    EXPECT_TRUE(search.showsCancelButton());
    struct Case {
        const char* typed;
        std::vector<std::string> rows;
    };
    const std::vector<Case> cases = {
        {"noor", {"Noor Haddad"}},
        {"NOOR", {"Noor Haddad"}},
        {"Noor", {"Noor Haddad"}},
        {"r h", {"Noor Haddad"}},
        {"\u00e9lise", {"\u00c9lise Marchand"}},
        {"\u00c9LISE", {"\u00c9lise Marchand"}},
        {"AL", {"Cy Dale"}},
        {"test", {"Me"}},  // the user's own entry, found by name
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.typed);
        search.setText({});
        driver.type(c.typed);
        EXPECT_EQ(rowTitles(table), c.rows);
    }
    driver.pressKey({"Backspace"});
    driver.pressKey({"Backspace"});
    driver.pressKey({"Backspace"});
    driver.pressKey({"Backspace"});
    EXPECT_EQ(rowTitles(table), all) << "no text: everyone, Me first";

    driver.type("cy");
    settle();
    ASSERT_TRUE(driver.tap(&search.cancelButton()));
    settle();
    EXPECT_EQ(search.text(), "");
    EXPECT_FALSE(search.showsCancelButton());
    EXPECT_FALSE(search.textField().isFirstResponder());
    EXPECT_EQ(rowTitles(table), all);
}

TEST_F(VTFacebookImagePickerControllerTest, PicturesComeOncePerIdFadeIntoVisibleRowsAndShowAtOnceWhenStored)
{
    const std::string heldPath = FacebookFakeService::picturePath("200001");
    fake->holdReplies(FacebookFakeService::kGraphName, heldPath);
    picker = presentPicker();
    settle();
    VTFacebookImagePickerController& list = friendList(*picker);
    ASSERT_TRUE(waitForList(list)) << fake->log();
    ui::TableView& table = *list.tableView();
    ASSERT_TRUE(waitFor([&] { return fake->heldReplies(FacebookFakeService::kGraphName, heldPath) == 1; }));
    // The row goes and comes back while its picture is on its way.
    table.reloadData();
    table.layoutIfNeeded();
    list.loadImageForFriendID("200001", 1, row(table, 1));
    EXPECT_EQ(row(table, 1).imageView()->image(), VTFacebookImagePickerBaseController::placeholderThumbnailImage());
    fake->releaseReplies(FacebookFakeService::kGraphName, heldPath);
    ASSERT_TRUE(waitFor([&] { return list.activeDownloads().empty(); })) << fake->log();
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, heldPath), 1);

    ui::ImageView& arrived = *row(table, 1).imageView();
    ASSERT_TRUE(arrived.image());
    EXPECT_NE(arrived.image(), VTFacebookImagePickerBaseController::placeholderThumbnailImage());
    EXPECT_LT(arrived.layer().presentation().opacity, 1.0f) << "fading in";
    driver.advance(0.31);
    EXPECT_FLOAT_EQ(arrived.layer().presentation().opacity, 1.0f);
    EXPECT_TRUE(fnd::FileManager::fileExists(friendsFolder() + "/200001"));

    // Stored: shown at once, without a fade or a request.
    table.reloadData();
    ui::ImageView& again = *row(table, 1).imageView();
    ASSERT_TRUE(again.image());
    EXPECT_NE(again.image(), VTFacebookImagePickerBaseController::placeholderThumbnailImage());
    EXPECT_FLOAT_EQ(again.layer().presentation().opacity, 1.0f);
    settle();
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, heldPath), 1);
}

// The picture the fake redirects bo al-Amin's to, answered badly.
TEST_F(VTFacebookImagePickerControllerTest, PicturesThatCannotBeHadLeaveThePlaceholderOrAClearedPictureAndComeAgain)
{
    const std::string picture = FacebookFakeService::picturePath("200002");
    const std::string target = FacebookFakeService::pngPath(50, 50, 0x669933);
    for (const BadPictureReply& c : badPictureReplies()) {
        SCOPED_TRACE(c.what);
        fake->script(FacebookFakeService::kPictureCDNName, target, c.reply);
        VTFacebookImagePickerController& list = loadedList();
        ui::TableViewCell& cell = row(*list.tableView(), 2);
        if (c.bytesArrive)
            EXPECT_FALSE(cell.imageView()->image()) << "bytes that are no picture clear it";
        else
            EXPECT_EQ(cell.imageView()->image(), VTFacebookImagePickerBaseController::placeholderThumbnailImage());
        const int hits = fake->hitCount(FacebookFakeService::kGraphName, picture);
        list.tableView()->reloadData();
        row(*list.tableView(), 2);
        EXPECT_TRUE(waitFor([&] { return fake->hitCount(FacebookFakeService::kGraphName, picture) == hits + 1; }))
            << "the next display fetches again";
        ASSERT_TRUE(waitFor([&] { return list.activeDownloads().empty(); }));
        EXPECT_TRUE(endings.empty()) << "the picker goes on";
        picker.reset();
        presenter->dismissViewController(false);
        settle();
        reset();
        cacheToken();
    }
}

TEST_F(VTFacebookImagePickerControllerTest, CancelEndsThePickerOnceEvenWhenTappedTwice)
{
    loadedList();
    ui::View* cancel = barButton(true);
    ASSERT_TRUE(cancel);
    const ui::Point onCancel = driver.centerOf(*cancel);
    driver.tap(onCancel);
    driver.tap(onCancel);
    settle();
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_FALSE(endings[0]);
    EXPECT_FALSE(presenter->presentedViewController());
}

// Log Out signs out as the share form's does: the picker opened again asks
// the user to sign in, and reaches the service with no token.
TEST_F(VTFacebookImagePickerControllerTest, LogOutForgetsTheTokenAndThePickerAgainAsksToSignIn)
{
    fnd::UserDefaults::standard().setObject(fnd::Value("Test User"), kVTFacebookUserNameKey);
    ASSERT_TRUE(fnd::UserDefaults::standard().synchronize());
    loadedList();
    ui::View* logOut = viewTitled("Log Out");
    ASSERT_TRUE(logOut);
    EXPECT_EQ(logOut, barButton(false));
    driver.tap(logOut);
    settle();
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_FALSE(endings[0]);
    EXPECT_FALSE(presenter->presentedViewController());
    ASSERT_TRUE(FCSession::activeSession());
    EXPECT_FALSE(FCSession::activeSession()->isOpen());
    EXPECT_TRUE(FCSessionTokenCachingStrategy().fetchTokenInformation()[FCTokenInformationTokenKey].isNull())
        << "the stored token is gone";
    EXPECT_FALSE(fnd::UserDefaults::standard().stringForKey(kVTFacebookUserNameKey)) << "and the user's name";
    EXPECT_FALSE(fnd::UserDefaults(fnd::UserDefaults::standard().filePath()).stringForKey(kVTFacebookUserNameKey))
        << "gone from the disk too, not only at the next autosave";

    const size_t graphCallsBefore = graphCalls(*fake, "/me").size();
    picker = presentPicker();
    settle();
    const std::shared_ptr<FCLoginDialog> dialog = VTFacebookSession::sharedSession().value()->loginDialog();
    ASSERT_TRUE(dialog) << "the sign-in asks the user";
    VTFacebookImagePickerController& list = friendList(*picker);
    EXPECT_FALSE(list.friends()) << "no list without a sign-in";
    EXPECT_EQ(graphCalls(*fake, "/me").size(), graphCallsBefore) << "nothing is asked with the old token";
    dialog->cancel();
    settle();
}

TEST_F(VTFacebookImagePickerControllerTest, NoLogOutWhereTheSystemHasItsComposeSheet)
{
    wrapper_test::InstalledComposeService compose(false);
    loadedList();
    EXPECT_FALSE(barButton(false));
    EXPECT_TRUE(barButton(true)) << "Cancel";
}

TEST_F(VTFacebookImagePickerControllerTest, RefusedSignInShowsTheShareManagersAlertAndEndsThePicker)
{
    FCSessionTokenCachingStrategy().clearToken();
    wrapper_test::InstalledComposeService compose(true);
    auto store =
        std::make_shared<signin_test::FakeAccountStore>(signin_test::refusedWith(svc::ACErrorPermissionDenied));
    svc::AccountStore::setFactoryForTesting([store] { return store; });
    picker = presentPicker();
    settle();
    // The store answers on a thread of its own, handed to the main loop.
    ASSERT_TRUE(testing_support::waitInRealTime(
        driver, [&] { return !endings.empty(); }, 30));
    settle();
    ASSERT_EQ(endings.size(), 1u);
    EXPECT_FALSE(endings[0]);
    ASSERT_TRUE(driver.visibleAlert());
    EXPECT_EQ(driver.visibleAlert()->message(),
              "An error occurred while trying to connect to your Facebook account. Please try again later");
    EXPECT_TRUE(graphCalls(*fake, "/me").empty());
    svc::AccountStore::setFactoryForTesting({});
    store->finishAnswers();
}

TEST_F(VTFacebookImagePickerControllerTest, ASignInTheUserStopsEndsThePickerQuietlyAndAFailedOneSaysSo)
{
    struct Case {
        const char* what;
        std::function<void(FCLoginDialog&)> end;
        bool alert;
    } cases[] = {
        {"cancelled", [](FCLoginDialog& dialog) { dialog.cancel(); }, false},
        {"denied",
         [](FCLoginDialog& dialog) { wrapper_test::navigate(dialog, "fbconnect://success?error=access_denied"); },
         false},
        {"failed", [](FCLoginDialog& dialog) { wrapper_test::navigate(dialog, "fbconnect://cancel?error_code=190"); },
         true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        endings.clear();
        VTFacebookSession::resetForTesting();
        FCSessionTokenCachingStrategy().clearToken();
        picker = presentPicker();
        settle();
        const std::shared_ptr<FCLoginDialog> dialog = VTFacebookSession::sharedSession().value()->loginDialog();
        ASSERT_TRUE(dialog) << "the sign-in asks the user";
        c.end(*dialog);
        settle();
        ASSERT_EQ(endings.size(), 1u) << "the picker ends once";
        EXPECT_FALSE(endings[0]);
        ui::AlertView* alert = driver.visibleAlert();
        EXPECT_EQ(alert ? alert->message() : "none",
                  c.alert ? "An error occurred while trying to connect to your Facebook account. Please try again later"
                          : "none");
        EXPECT_TRUE(graphCalls(*fake, "/me").empty());
        ui::AlertView::dismissAllWithoutCallbacks();
    }
}

TEST_F(VTFacebookImagePickerControllerTest, ListThatCannotBeHadSaysSoAndEndsThePicker)
{
    struct Case {
        const char* what;
        std::string path;
        Reply reply;
    } cases[] = {
        {"me 500", "/me", Reply{.status = 500, .body = R"({"error": {"message": "x", "code": 2}})"}},
        {"me 400 code 190", "/me", Reply{.status = 400, .body = R"({"error": {"message": "x", "code": 190}})"}},
        {"me reset", "/me", Reply{.body = std::string(400, ' '), .resetAfter = 10}},
        {"friends 500", "/me/friends", Reply{.status = 500, .body = R"({"error": {"message": "x", "code": 2}})"}},
        {"friends reset", "/me/friends", Reply{.body = std::string(400, ' '), .resetAfter = 10}},
        {"friends cut short", "/me/friends", Reply{.body = R"({"data": []})" + std::string(400, ' '), .cutAfter = 20}},
        {"me held past the time-out", "/me", Reply{.hold = true}},
        {"friends held past the time-out", "/me/friends", Reply{.hold = true}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->script(FacebookFakeService::kGraphName, c.path, c.reply);
        picker = presentPicker();
        settle();
        if (c.reply.hold) {
            ASSERT_TRUE(waitFor([&] { return fake->heldReplies(FacebookFakeService::kGraphName, c.path) == 1; }));
            driver.advance(FCRequestConnection::kDefaultTimeout + 1);
        }
        ASSERT_TRUE(waitFor([&] { return !endings.empty(); })) << fake->log();
        settle();
        EXPECT_EQ(endings.size(), 1u);
        EXPECT_FALSE(endings[0]);
        EXPECT_FALSE(VTWaitingLock::overlay());
        ASSERT_TRUE(driver.visibleAlert());
        EXPECT_EQ(driver.visibleAlert()->title(), "Error");
        EXPECT_EQ(driver.visibleAlert()->message(), "Could not load friend list");
        fake->script(FacebookFakeService::kGraphName, c.path, Reply{});
        fake->releaseReplies(FacebookFakeService::kGraphName, c.path);
        picker.reset();
        endings.clear();
        reset();
        cacheToken();
    }
}

TEST_F(VTFacebookImagePickerControllerTest, MalformedFriendsAreLeftOutAndTheRestShown)
{
    struct Case {
        const char* what;
        std::string body;
        std::vector<std::string> rows;
    } cases[] = {
        {"not JSON", "Sorry, something went wrong.", {"Me"}},
        {"no data", R"({"paging": {}})", {"Me"}},
        {"data a string", R"({"data": "Alex"})", {"Me"}},
        {"none", R"({"data": []})", {"Me"}},
        {"bad elements",
         R"({"data": [null, 12, {"name": "No Id"}, {"id": 7, "name": "Number Id"}, {"id": "200001", "name": "Alex Brook"},
                      {"id": "200002"}]})",
         {"Me", "Alex Brook", ""}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        fake->script(FacebookFakeService::kGraphName, "/me/friends", Reply{.body = c.body});
        VTFacebookImagePickerController& list = loadedList();
        EXPECT_EQ(rowTitles(*list.tableView()), c.rows);
        EXPECT_TRUE(endings.empty());
        picker.reset();
        presenter->dismissViewController(false);
        settle();
        reset();
        cacheToken();
    }
}

TEST_F(VTFacebookImagePickerControllerTest, IdsFromTheServiceNeitherLeaveTheFolderNorTheirPathSegment)
{
    fake->script(FacebookFakeService::kGraphName, "/me/friends",
                 Reply{.body = R"({"data": [{"id": "../x", "name": "Sly"}, {"id": "a/b?c", "name": "Odd"}]})"});
    VTFacebookImagePickerController& list = loadedList();
    EXPECT_EQ(rowTitles(*list.tableView()), (std::vector<std::string>{"Me", "Sly", "Odd"}));
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, "/..%2Fx/picture"), 1);
    EXPECT_EQ(fake->hitCount(FacebookFakeService::kGraphName, "/a%2Fb%3Fc/picture"), 1);
    EXPECT_FALSE(fnd::FileManager::fileExists(fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), "x")));
    auto stored = fnd::FileManager::contentsOfDirectory(friendsFolder());
    ASSERT_TRUE(stored);
    EXPECT_EQ(*stored, std::vector<std::string>{"100001"});
}

TEST_F(VTFacebookImagePickerControllerTest, PickerLetGoWhileTheListLoadsHearsNothingLater)
{
    fake->holdReplies(FacebookFakeService::kGraphName, "/me/friends");
    picker = presentPicker();
    settle();
    ASSERT_TRUE(waitFor([&] { return fake->heldReplies(FacebookFakeService::kGraphName, "/me/friends") == 1; }));
    std::weak_ptr<ui::ViewController> gone = picker->viewControllers().front();
    presenter->dismissViewController(false);
    picker.reset();
    settle();
    EXPECT_TRUE(gone.expired());
    fake->releaseReplies(FacebookFakeService::kGraphName, "/me/friends");
    // The reply arrives and is handled by nothing.
    waitFor([] { return false; }, 1.0);
    settle();
    EXPECT_TRUE(endings.empty());
    EXPECT_FALSE(driver.visibleAlert());
}

}  // namespace
