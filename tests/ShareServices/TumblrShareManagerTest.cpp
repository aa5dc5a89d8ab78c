#include "ServiceTestSupport.h"
#include "TumblrTestSupport.h"

#include "ShareManager/tumblr/VTTumblrShareManager.h"

#include "support/LogCapture.h"
#include "support/SettingsFile.h"
#include "support/loopback/LoopbackServer.h"
#include "support/loopback/RequestFaults.h"
#include "support/loopback/TumblrFakeService.h"
#include "support/loopback/UnreachableHost.h"

#include "uikit/BarButtonItem.h"
#include "uikit/Label.h"
#include "uikit/NavigationBar.h"
#include "uikit/NavigationController.h"
#include "uikit/TableViewCell.h"

#include "network/HTTPCookieStorage.h"

#include "foundation/Date.h"
#include "foundation/UserDefaults.h"

#include <gtest/gtest.h>

namespace {

using share_services_test::CompletionRecord;
using testing_support::TumblrFakeService;
using testing_support::writeSettingsFile;
using tumblr_test::blog;
using tumblr_test::kAllKeys;
using tumblr_test::storeAccount;

class TumblrShareManagerTest : public share_services_test::ServiceScreenTest {
protected:
    void SetUp() override
    {
        ServiceScreenTest::SetUp();
        service = TumblrFakeService::start();
        tumblr_test::forgetAccount();
    }

    // A manager signed in with one blog.
    std::shared_ptr<VTTumblrShareManager> signedIn(const std::string& blogURL = "kestrova-fan.tumblr.com")
    {
        storeAccount({blog(blogURL, "Fan")}, blogURL, "Fan", 0);
        return VTTumblrShareManager::create();
    }

    // Posts with a fresh record and waits for its block, the waiting alert's
    // end and the result alert; `waitingAlertDelegate` hears the waiting alert.
    bool postAndWait(VTTumblrShareManager& tumblr, CompletionRecord& record, const std::string& caption,
                     const std::shared_ptr<ui::AlertViewDelegate>& waitingAlertDelegate = nullptr)
    {
        manager->showWaitingAlertWithProgress(false, "Uploading...");
        manager->waitingAlert()->setDelegate(waitingAlertDelegate);
        tumblr.setCompletionBlock(record.block());
        tumblr.uploadImage(picture(32, 24), caption);
        return waitFor([&] { return record.count() == 1 && !manager->hasWaitingAlert() && !alertMessage().empty(); });
    }

    std::unique_ptr<TumblrFakeService> service;
};

TEST_F(TumblrShareManagerTest, BlogAddressesLoseHttpAndTheirOuterSlashesOnly)
{
    const struct {
        const char* given;
        const char* kept;
    } cases[] = {
        {"http://a.example.com/", "a.example.com"},
        {"https://b.example.com/", "https://b.example.com"},
        {"//c.example.com//", "c.example.com"},
        {"http://d.example.com/x/", "d.example.com/x"},
        {"http:///", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(VTTumblrShareManager::blogAddressFromURL(c.given), c.kept) << c.given;
}

TEST_F(TumblrShareManagerTest, TheRememberedChoiceFitsTheCurrentBlogs)
{
    const fnd::Value::Array two = {blog("a.tumblr.com", "A"), blog("b.tumblr.com", "B")};
    const struct {
        const char* name;
        fnd::Value::Array blogs;
        std::string url, title;
        int64_t index;
        std::string wantURL, wantTitle;
        size_t wantIndex;
    } cases[] = {
        {"address gone", two, "gone.tumblr.com", "B", 1, "a.tumblr.com", "A", 0},
        {"title changed", two, "b.tumblr.com", "Old B", 1, "b.tumblr.com", "B", 1},
        {"kept", two, "b.tumblr.com", "B", 1, "b.tumblr.com", "B", 1},
        {"nothing remembered", two, "", "", 0, "a.tumblr.com", "A", 0},
        {"no blog", {}, "a.tumblr.com", "A", 0, "", "", 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        storeAccount(c.blogs, c.url, c.title, c.index);
        auto tumblr = VTTumblrShareManager::create();
        tumblr->verifyUserBlogs();
        EXPECT_EQ(tumblr->selectedBlogURL(), c.wantURL);
        EXPECT_EQ(tumblr->selectedBlogTitle(), c.wantTitle);
        EXPECT_EQ(tumblr->selectedBlogIndex(), c.wantIndex);
    }
}

TEST_F(TumblrShareManagerTest, TheSevenKeysRoundTripAndAStoredTokenSignsInWithoutARequest)
{
    EXPECT_FALSE(VTTumblrShareManager::create()->isAuthorized());
    const fnd::Value::Array blogs = {blog("a.tumblr.com", "A"), blog("b.tumblr.com", "B")};
    storeAccount(blogs, "b.tumblr.com", "B", 1);
    auto tumblr = VTTumblrShareManager::create();
    EXPECT_TRUE(tumblr->isAuthorized());
    ASSERT_TRUE(tumblr->accessToken());
    EXPECT_EQ(tumblr->accessToken()->key(), TumblrFakeService::kAccessToken);
    EXPECT_EQ(tumblr->accessToken()->secret(), TumblrFakeService::kAccessTokenSecret);
    EXPECT_EQ(tumblr->username(), TumblrFakeService::kUserName);
    EXPECT_EQ(fnd::Value(tumblr->userBlogs()), fnd::Value(blogs));
    EXPECT_EQ(tumblr->selectedBlogURL(), "b.tumblr.com");
    EXPECT_EQ(tumblr->selectedBlogTitle(), "B");
    EXPECT_EQ(tumblr->selectedBlogIndex(), 1u);
    EXPECT_TRUE(service->requests().empty());

    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const fnd::Value::Dictionary stored = defaults.dictionaryRepresentation();
    for (std::string_view key : kAllKeys)
        defaults.removeObjectForKey(key);
    tumblr->saveUserData();
    for (std::string_view key : kAllKeys)
        EXPECT_EQ(defaults.objectForKey(key), stored.at(std::string(key))) << key;
}

TEST_F(TumblrShareManagerTest, SigningOutClearsTheKeysAndBothHostsCookies)
{
    writeSettingsFile(service->settings() + "tumblr_web_host = web.kestrova.test\n");
    auto tumblr = signedIn();
    net::HTTPCookieStorage& cookies = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    const auto web = *fnd::URL::parse("http://web.kestrova.test/");
    const auto api = *fnd::URL::parse("http://" + service->host() + "/");
    const auto elsewhere = *fnd::URL::parse("http://elsewhere.kestrova.test/");
    for (const auto& url : {web, api, elsewhere})
        cookies.setCookie(*net::HTTPCookie::parseSetCookie("session=1; Path=/", url, fnd::Date::now()));

    tumblr->logoutWithLoginAgain(false);
    EXPECT_FALSE(tumblr->isAuthorized());
    EXPECT_FALSE(tumblr->accessToken());
    EXPECT_TRUE(tumblr->selectedBlogURL().empty());
    EXPECT_TRUE(tumblr->userBlogs().empty());
    tumblr_test::expectAccountForgotten();
    EXPECT_TRUE(cookies.cookiesForURL(web).empty());
    EXPECT_TRUE(cookies.cookiesForURL(api).empty());
    EXPECT_EQ(cookies.cookiesForURL(elsewhere).size(), 1u);
    EXPECT_FALSE(VTTumblrShareManager::create()->isAuthorized());
}

TEST_F(TumblrShareManagerTest, ThePostIsSignedOverTypeAndCaptionWithTheJPEGAsData)
{
    auto tumblr = signedIn();
    CompletionRecord record;
    ASSERT_TRUE(postAndWait(*tumblr, record, "Tea & cake")) << service->log();
    ASSERT_TRUE(record.calls()[0].success) << alertMessage();
    EXPECT_FALSE(record.calls()[0].onMainThread);
    EXPECT_EQ(alertTitle(), "");
    EXPECT_EQ(alertMessage(), "Image uploaded to Tumblr");

    const auto posts = service->requestsTo("/v2/blog/kestrova-fan.tumblr.com/post");
    ASSERT_EQ(posts.size(), 1u);
    EXPECT_EQ(posts[0].method, "POST");
    EXPECT_EQ(posts[0].status, 201);
    EXPECT_EQ(posts[0].oauth.at("oauth_token"), TumblrFakeService::kAccessToken);
    EXPECT_EQ(posts[0].signedFields, "type,caption");
    EXPECT_EQ(posts[0].fields, (std::map<std::string, std::string>{{"type", "photo"}, {"caption", "Tea & cake"}}));
    const std::string photo = service->photo();
    EXPECT_EQ(posts[0].files, "data|photo.jpg|image/jpeg|" + std::to_string(photo.size()));
    EXPECT_TRUE(photo.starts_with("\xFF\xD8")) << "a JPEG";
    EXPECT_FALSE(tumblr->failedCaption());
}

// Each way a post fails: the user is told, the caption is kept for the next
// form, and the one log line names the host, the path and the cause.
TEST_F(TumblrShareManagerTest, AFailedPostIsToldAndLoggedWithItsHostPathAndCauseAndKeepsItsCaption)
{
    const testing_support::RefusingLoopbackPort refusing;
    std::vector<tumblr_test::Failure> cases = tumblr_test::failures("the reply is not JSON");
    cases.push_back(
        {"a reply that never comes", testing_support::RequestFault::CutMidBody, "(NSURLErrorDomain -1001", "stall"});
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::optional<testing_support::UnreachableHostNames> unreachable;
        const std::string host = tumblr_test::arrangeFailure(c, *service, "tumblr_api_host", refusing, unreachable);
        auto tumblr = signedIn();
        CompletionRecord record;
        testing_support::LogCapture log;
        ASSERT_TRUE(postAndWait(*tumblr, record, "kept caption")) << service->log();
        EXPECT_FALSE(record.calls()[0].success);
        EXPECT_EQ(alertTitle(), "Error");
        EXPECT_EQ(alertMessage(), "Tumblr upload failed");
        EXPECT_EQ(tumblr->failedCaption(), "kept caption");
        tumblr_test::expectOneLogLine(log, host, "/v2/blog/kestrova-fan.tumblr.com/post", "the photo post", c);
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndex(0, false);
    }
}

// Hears, as the waiting alert goes, which alert is on top.
class WaitingAlertWitness : public ui::AlertViewDelegate {
public:
    void alertViewWillDismissWithButtonIndex(ui::AlertView& alert, int /*buttonIndex*/) override
    {
        ui::AlertView* top = ui::AlertView::visibleAlert();
        onTopWhenItWent = top == &alert ? "the waiting alert" : top ? top->message() : "nothing";
    }
    std::string onTopWhenItWent;
};

TEST_F(TumblrShareManagerTest, TheResultAlertIsUpBeforeTheWaitingAlertGoes)
{
    const struct {
        const char* fate;
        const char* message;
    } cases[] = {{nullptr, "Image uploaded to Tumblr"}, {"500", "Tumblr upload failed"}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        if (c.fate)
            service->failNextCall(c.fate);
        auto tumblr = signedIn();
        auto witness = std::make_shared<WaitingAlertWitness>();
        CompletionRecord record;
        ASSERT_TRUE(postAndWait(*tumblr, record, "x", witness)) << service->log();
        EXPECT_EQ(witness->onTopWhenItWent, c.message);
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(TumblrShareManagerTest, APostWithoutABlogSendsNothingAndFails)
{
    storeAccount({}, "", "", 0);
    auto tumblr = VTTumblrShareManager::create();
    CompletionRecord record;
    ASSERT_TRUE(postAndWait(*tumblr, record, "x"));
    EXPECT_FALSE(record.calls()[0].success);
    EXPECT_EQ(alertMessage(), "Tumblr upload failed");
    EXPECT_TRUE(service->requests().empty());
}

TEST_F(TumblrShareManagerTest, TheBlogAddressIsOneEncodedPathSegment)
{
    auto tumblr = signedIn("https://b.example.com/../x?y");
    CompletionRecord record;
    ASSERT_TRUE(postAndWait(*tumblr, record, "x")) << service->log();
    const auto requests = service->requests();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].path, "/v2/blog/https%3A%2F%2Fb.example.com%2F..%2Fx%3Fy/post");
    EXPECT_EQ(requests[0].query, "");
}

TEST_F(TumblrShareManagerTest, ThePostKeepsWhatItTookWhenItStarted)
{
    auto tumblr = signedIn();
    CompletionRecord record;
    manager->showWaitingAlertWithProgress(false, "Uploading...");
    tumblr->setCompletionBlock(record.block());
    tumblr->uploadImage(picture(32, 24), "first");
    // A sign-out and a new run while the post is under way change nothing of it.
    tumblr->logoutWithLoginAgain(false);
    tumblr->setCompletionBlock(nullptr);
    ASSERT_TRUE(waitFor([&] { return record.count() == 1 && !manager->hasWaitingAlert(); })) << service->log();
    EXPECT_TRUE(record.calls()[0].success);
    EXPECT_EQ(service->requestsTo("/v2/blog/kestrova-fan.tumblr.com/post").size(), 1u);
}

// The sign-in's own failures are in the sign-in suite: its later steps need the page.
class TumblrUserInfoTest : public TumblrShareManagerTest {
protected:
    // Asks for the user's blogs as a signed-in user with one blog, and waits
    // until the run goes on.
    std::shared_ptr<VTTumblrShareManager> requestUserInfo()
    {
        storeAccount({blog("a.tumblr.com", "A")}, "a.tumblr.com", "A", 0);
        auto tumblr = VTTumblrShareManager::create();
        int signIns = 0;
        tumblr->setPostAuthorizationBlock([&] { ++signIns; });
        tumblr->requestUserInfo();
        EXPECT_TRUE(waitFor([&] { return signIns == 1; })) << service->log();
        tumblr->setPostAuthorizationBlock(nullptr);
        return tumblr;
    }
};

// Each way the call fails: nothing is told (the caption form comes with the
// blog remembered from before), and the one log line names the host, the
// path and the cause.
TEST_F(TumblrUserInfoTest, AFailedCallIsLoggedWithItsHostPathAndCauseAndTheRunGoesOn)
{
    const testing_support::RefusingLoopbackPort refusing;
    for (const auto& c : tumblr_test::failures("the reply is not JSON")) {
        SCOPED_TRACE(c.name);
        std::optional<testing_support::UnreachableHostNames> unreachable;
        const std::string host = tumblr_test::arrangeFailure(c, *service, "tumblr_api_host", refusing, unreachable);
        testing_support::LogCapture log;
        auto tumblr = requestUserInfo();
        EXPECT_EQ(alertMessage(), "");
        EXPECT_EQ(tumblr->selectedBlogURL(), "a.tumblr.com");
        tumblr_test::expectOneLogLine(log, host, "/v2/user/info", "getting the user info", c);
    }
}

// A reply that is JSON but not the user with a name and blogs is logged as
// the failed call it is; a user without blogs is no failure.
TEST_F(TumblrUserInfoTest, AReplyWithoutTheUserIsLoggedAndTheRunGoesOn)
{
    const struct {
        const char* name;
        const char* reply;
        const char* cause;  // none: the reply is used
    } cases[] = {
        {"malformed", "{\"response\": ", "the reply is not JSON"},
        {"mistyped", "{\"response\": {\"user\": {\"name\": 7, \"blogs\": {}}}}",
         "the reply holds no user with a name and blogs"},
        {"blogless", "{\"response\": {\"user\": {\"name\": \"n\", \"blogs\": []}}}", nullptr},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        service->setUserInfo(c.reply);
        testing_support::LogCapture log;
        auto tumblr = requestUserInfo();
        EXPECT_EQ(alertMessage(), "");
        if (c.cause) {
            tumblr_test::expectOneLogLine(log, service->host(), "/v2/user/info", "getting the user info",
                                          {c.name, testing_support::RequestFault::Unreadable, c.cause});
            EXPECT_EQ(tumblr->selectedBlogURL(), "a.tumblr.com") << "the blog remembered from before stays";
        } else {
            EXPECT_FALSE(log.contains("Tumblr request failed: ")) << log.text();
            EXPECT_TRUE(log.contains("the Tumblr user has no blog to post to")) << log.text();
            EXPECT_TRUE(tumblr->selectedBlogURL().empty());
            EXPECT_TRUE(tumblr->userBlogs().empty());
        }
    }
}

TEST_F(TumblrShareManagerTest, AFailedRequestTokenIsLoggedWithItsHostPathAndCauseAndToldAsAFailedSignIn)
{
    const testing_support::RefusingLoopbackPort refusing;
    for (const auto& c : tumblr_test::failures("the reply holds no token")) {
        SCOPED_TRACE(c.name);
        std::optional<testing_support::UnreachableHostNames> unreachable;
        const std::string host = tumblr_test::arrangeFailure(c, *service, "tumblr_web_host", refusing, unreachable);
        auto tumblr = VTTumblrShareManager::create();
        testing_support::LogCapture log;
        tumblr->login();
        ASSERT_TRUE(waitFor([&] { return !alertMessage().empty(); })) << log.text();
        EXPECT_EQ(alertTitle() + " / " + alertMessage(), tumblr_test::tokenStepAlert(c));
        tumblr_test::expectOneLogLine(log, host, "/oauth/request_token", "getting the request token", c);
        EXPECT_FALSE(tumblr->authorizationViewController());
        ui::AlertView::visibleAlert()->dismissWithClickedButtonIndex(0, false);
    }
}

TEST_F(TumblrShareManagerTest, NoTokenSecretOrVerifierReachesTheLog)
{
    testing_support::LogCapture log;
    storeAccount({blog("a.tumblr.com", "A")}, "a.tumblr.com", "A", 0);
    auto tumblr = VTTumblrShareManager::create();
    int signIns = 0;
    tumblr->setPostAuthorizationBlock([&] { ++signIns; });
    // A callback with no sign-in under way is dropped without its verifier.
    manager->postNotificationForUrl(std::string("kestrova-tumblr://oauth?oauth_verifier=") +
                                    TumblrFakeService::kVerifier);
    tumblr->requestUserInfo();
    ASSERT_TRUE(waitFor([&] { return signIns == 1; }));
    service->failNextCall("500");
    CompletionRecord record;
    ASSERT_TRUE(postAndWait(*tumblr, record, "x"));
    tumblr_test::expectNoSecretIn(log);
}

// The chooser alone, in its own navigation controller.
class TumblrBlogSelectTest : public share_services_test::ServiceScreenTest {
protected:
    std::shared_ptr<TumblrBlogSelectViewController> showChooser(fnd::Value::Array blogs, size_t index, bool done)
    {
        auto chooser = std::make_shared<TumblrBlogSelectViewController>(
            std::move(blogs), index, [this](size_t row) { selected.push_back(row); }, [this] { ++cancels; });
        chooser->setShowDoneButton(done);
        show(std::make_shared<ui::NavigationController>(chooser));
        return chooser;
    }
    // The rows shown with a checkmark.
    static std::vector<int> checkedRows(ui::TableView& table)
    {
        std::vector<int> rows;
        for (const ui::IndexPath& path : table.indexPathsForVisibleRows())
            if (table.cellForRowAtIndexPath(path)->accessoryType() == ui::TableViewCellAccessoryType::Checkmark)
                rows.push_back(path.row);
        return rows;
    }

    std::vector<size_t> selected;
    int cancels = 0;
};

TEST_F(TumblrBlogSelectTest, RowsShowBareNamesOnTheServicesDomainAndTheBarsButton)
{
    testing_support::writeSettingsFile("tumblr_blog_domain = tumblr.com\n");
    for (bool done : {false, true}) {
        auto chooser = showChooser({blog("a.tumblr.com", "A"), blog("b.example.com", "B")}, 0, done);
        EXPECT_EQ(chooser->title(), "Post to");
        ASSERT_TRUE(chooser->navigationItem().rightBarButtonItem());
        EXPECT_EQ(chooser->navigationItem().rightBarButtonItem()->title(), done ? "Done" : "Cancel");
        ui::TableView& table = *chooser->tableView();
        const auto first = table.cellForRowAtIndexPath(ui::IndexPath::forRow(0, 0));
        const auto second = table.cellForRowAtIndexPath(ui::IndexPath::forRow(1, 0));
        ASSERT_TRUE(first && second);
        EXPECT_EQ(first->textLabel()->text(), "a");
        EXPECT_EQ(first->detailTextLabel()->text(), "A");
        EXPECT_EQ(second->textLabel()->text(), "b.example.com");
        ASSERT_TRUE(tapTitled(done ? "Done" : "Cancel"));
        EXPECT_EQ(cancels, 1);
        cancels = 0;
    }
}

TEST_F(TumblrBlogSelectTest, OneCheckmarkAlsoAfterScrollingAndTheCheckedRowStillSelects)
{
    fnd::Value::Array blogs;
    for (int i = 0; i < 40; ++i)
        blogs.push_back(blog("blog" + std::to_string(i) + ".example.com", "Blog " + std::to_string(i)));
    auto chooser = showChooser(blogs, 2, false);
    ui::TableView& table = *chooser->tableView();
    EXPECT_EQ(checkedRows(table), std::vector<int>{2});
    table.setContentOffset(ui::Point{0, 30 * ui::TableView::kDefaultRowHeight});
    settle();
    EXPECT_TRUE(checkedRows(table).empty()) << "a reused cell keeps no mark";
    table.setContentOffset(ui::Point{0, 0});
    settle();
    EXPECT_EQ(checkedRows(table), std::vector<int>{2});

    chooser->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(2, 0));
    EXPECT_EQ(checkedRows(table), std::vector<int>{2});
    chooser->tableViewDidSelectRowAtIndexPath(table, ui::IndexPath::forRow(4, 0));
    EXPECT_EQ(checkedRows(table), std::vector<int>{4});
    EXPECT_EQ(selected, (std::vector<size_t>{2, 4}));
}

}  // namespace
