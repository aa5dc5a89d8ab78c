#include "VTFacebookSessionTestSupport.h"

#include "support/LogCapture.h"
#include "support/ScreenTest.h"

#include "foundation/Settings.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;
using namespace signin_test;
using namespace wrapper_test;

// A store that lists its account whatever it answers, so that a refusal's
// credentials renewal can be seen.
class AccountListingStore : public FakeAccountStore {
public:
    using FakeAccountStore::FakeAccountStore;
    std::vector<svc::Account> accountsWithAccountType(const svc::AccountType& type) override
    {
        return {svc::Account{"account-1", type, {"OLD-TOKEN"}}};
    }
};

// The application's entry into Facebook sign-in, over the headless window
// (the login dialog) and a system account store answering on its own thread.
class VTFacebookSessionTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        resetWrapper();
        driver.window();
    }
    void TearDown() override
    {
        VTFacebookSession::resetForTesting();
        resetClientState();
        testing_support::writeSettingsFile("");
    }

    // The login dialog of a plain open the wrapper just started.
    static std::shared_ptr<FCLoginDialog> dialogOfSharedSession()
    {
        const std::shared_ptr<FCSession> session = VTFacebookSession::sharedSession().value();
        EXPECT_EQ(session->state(), FCSessionStateCreatedOpening);
        return session->loginDialog();
    }
    static void seedToken(std::vector<std::string> permissions,
                          FCSessionLoginType loginType = FCSessionLoginTypeFacebookApplication)
    {
        ASSERT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(cachedToken(
            std::move(permissions), fnd::Date::now().addingTimeInterval(60 * kDay), fnd::Date::now(), loginType)));
    }
    static void runUntilAnswered(const Answers& answers, size_t count = 1)
    {
        EXPECT_TRUE(fnd::RunLoop::main().runUntil([&] { return answers.values->size() >= count; }, 10));
    }
};

TEST_F(VTFacebookSessionTest, ThePlainPathAnswersOnceWithWhetherTheDialogOpenedTheSessionOrTheUserStoppedIt)
{
    struct Case {
        const char* name;
        std::function<void(FCLoginDialog&)> end;
        bool open;
        bool stopped;
    } cases[] = {
        {"approved", [](FCLoginDialog& d) { navigate(d, "fbconnect://success#access_token=DIALOG&expires_in=3600"); },
         true, false},
        {"cancelled", [](FCLoginDialog& d) { d.cancel(); }, false, true},
        {"cancel callback", [](FCLoginDialog& d) { navigate(d, "fbconnect://cancel"); }, false, true},
        {"denied", [](FCLoginDialog& d) { navigate(d, "fbconnect://success?error=access_denied"); }, false, true},
        {"failed on the page",
         [](FCLoginDialog& d) { navigate(d, "fbconnect://cancel?error_code=190&error_msg=Session%20expired"); }, false,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetWrapper();
        Answers answers;
        // The permissions asked for are not those of the plain path.
        VTFacebookSession::openWithReadPermissions({"user_about_me"}, answers.callback());
        const std::shared_ptr<FCLoginDialog> dialog = dialogOfSharedSession();
        ASSERT_TRUE(dialog);
        EXPECT_EQ(dialog->params().at("scope"),
                  "publish_stream,photo_upload,user_photos,read_friendlists,friends_photos");
        EXPECT_EQ(dialog->params().at("client_id"), kAppID);
        EXPECT_TRUE(answers.values->empty());
        c.end(*dialog);
        // A minute on, past the dialog's fade and any time-out: a late
        // second answer would be in.
        driver.advance(60);
        EXPECT_EQ(*answers.values, std::vector<bool>{c.open});
        EXPECT_EQ(*answers.stops, std::vector<bool>{c.stopped});
        EXPECT_EQ(VTFacebookSession::accessToken().has_value(), c.open);
    }
}

TEST_F(VTFacebookSessionTest, AnOpenSharedSessionAnswersYesAtOnce)
{
    seedToken(VTFacebookSession::defaultPermissions());
    Answers answers;
    VTFacebookSession::open(answers.callback());
    VTFacebookSession::open(answers.callback());
    EXPECT_EQ(*answers.values, (std::vector<bool>{true, true}));
    EXPECT_FALSE(VTFacebookSession::sharedSession().value()->loginDialog());
}

TEST_F(VTFacebookSessionTest, ABrowserSignInLeftWithoutAReplyAnswersNoWhenTheApplicationIsActiveAgain)
{
    FakeBrowser browser;
    Answers answers;
    VTFacebookSession::open(answers.callback());
    ASSERT_EQ(browser.opened().size(), 1u);
    EXPECT_EQ(VTFacebookSession::sharedSession().value()->loginTypeOfPendingOpenUrlCallback(),
              FCSessionLoginTypeBrowser);
    VTFacebookSession::handleDidBecomeActive();
    VTFacebookSession::handleDidBecomeActive();
    EXPECT_EQ(*answers.values, std::vector<bool>{false});
    EXPECT_EQ(*answers.stops, std::vector<bool>{true}) << "the user came back without signing in";
}

TEST_F(VTFacebookSessionTest, ABrowserReplyOfTheUsersDenialIsAStopAndAnyOtherErrorAFailure)
{
    struct Case {
        const char* reply;
        bool stopped;
    } cases[] = {
        {"#error=access_denied&error_code=200&error_reason=user_denied", true},
        {"?error=access_denied", true},
        {"#error=server_error&error_code=2", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.reply);
        resetWrapper();
        FakeBrowser browser;
        Answers answers;
        VTFacebookSession::open(answers.callback());
        ASSERT_EQ(browser.opened().size(), 1u);
        EXPECT_TRUE(VTFacebookSession::handleOpenURL(std::string("fb") + kAppID + "://authorize" + c.reply));
        EXPECT_EQ(*answers.values, std::vector<bool>{false});
        EXPECT_EQ(*answers.stops, std::vector<bool>{c.stopped});
    }
}

TEST_F(VTFacebookSessionTest, ASecondOpenDuringTheDialogRunsOnAFreshSessionAndTheFirstStaysSilent)
{
    Answers first, second;
    VTFacebookSession::open(first.callback());
    const std::shared_ptr<FCSession> firstSession = VTFacebookSession::sharedSession().value();
    const std::shared_ptr<FCLoginDialog> firstDialog = firstSession->loginDialog();
    VTFacebookSession::open(second.callback());
    const std::shared_ptr<FCSession> secondSession = VTFacebookSession::sharedSession().value();
    EXPECT_NE(firstSession, secondSession);
    EXPECT_EQ(firstSession->state(), FCSessionStateClosedLoginFailed);
    driver.finishAnimations();
    EXPECT_FALSE(firstDialog->window());
    ASSERT_TRUE(secondSession->loginDialog());
    EXPECT_TRUE(secondSession->loginDialog()->window());
    navigate(*secondSession->loginDialog(), "fbconnect://success#access_token=DIALOG&expires_in=3600");
    // A minute of the loop's clock, so that a late answer to the first is seen.
    driver.advance(60);
    EXPECT_TRUE(first.values->empty());
    EXPECT_EQ(*second.values, std::vector<bool>{true});
}

TEST_F(VTFacebookSessionTest, AnOpenAfterACancelledLoginShowsTheDialogAgainOnAFreshSession)
{
    Answers first, second;
    VTFacebookSession::open(first.callback());
    const std::shared_ptr<FCSession> cancelled = VTFacebookSession::sharedSession().value();
    cancelled->loginDialog()->cancel();
    EXPECT_EQ(*first.values, std::vector<bool>{false});
    VTFacebookSession::open(second.callback());
    EXPECT_NE(VTFacebookSession::sharedSession().value(), cancelled);
    EXPECT_TRUE(dialogOfSharedSession());
    EXPECT_TRUE(second.values->empty());
}

TEST_F(VTFacebookSessionTest, TheSystemAccountAnswersReadOpens)
{
    InstalledComposeService compose(true);
    {
        InstalledAccountStore installed(grantedWithToken("SYSTEM-TOKEN"));
        useComposeAndAccountStoreClasses();
        Answers answers;
        VTFacebookSession::openWithReadPermissions({"user_photos"}, answers.callback());
        runUntilAnswered(answers);
        EXPECT_EQ(*answers.values, std::vector<bool>{true});
        EXPECT_EQ(VTFacebookSession::accessToken(), "SYSTEM-TOKEN");
        EXPECT_TRUE(installed.store->renewed().empty());
    }
    resetWrapper();
    {
        auto store = std::make_shared<AccountListingStore>(refusedWith(svc::ACErrorPermissionDenied));
        useComposeAndAccountStoreClasses();
        svc::AccountStore::setFactoryForTesting([store] { return store; });
        Answers answers;
        VTFacebookSession::openWithReadPermissions({"user_photos"}, answers.callback());
        runUntilAnswered(answers);
        EXPECT_EQ(*answers.values, std::vector<bool>{false});
        EXPECT_FALSE(store->renewed().empty());
        svc::AccountStore::setFactoryForTesting({});
        store->finishAnswers();
    }
}

TEST_F(VTFacebookSessionTest, AnOpenReplacedByANewerOneIsSilentWhenReadingAndToldTheActiveSessionWhenPublishing)
{
    InstalledComposeService compose(true);
    InstalledAccountStore installed(grantedWithToken("SYSTEM-TOKEN"));
    useComposeAndAccountStoreClasses();
    for (bool readMode : {true, false}) {
        SCOPED_TRACE(readMode ? "read" : "publish");
        resetWrapper();
        Answers replaced, newer;
        VTFacebookSession::openWithPermissions({"photo_upload"}, replaced.callback(), readMode);
        VTFacebookSession::openWithReadPermissions({"user_photos"}, newer.callback());
        runUntilAnswered(newer);
        // Every answer of the store is posted: a minute on, all are in.
        installed.store->finishAnswers();
        driver.advance(60);
        EXPECT_EQ(*newer.values, std::vector<bool>{true});
        EXPECT_EQ(*replaced.values, readMode ? std::vector<bool>{} : std::vector<bool>{false});
    }
    // Publish opens ask the store for the audience "everyone".
    const std::vector<fnd::Value> requests = installed.store->requests();
    ASSERT_EQ(requests.size(), 4u);
    EXPECT_EQ(requests[2][svc::ACFacebookAudienceKey].string(), svc::ACFacebookAudienceEveryone);
}

TEST_F(VTFacebookSessionTest, TheSamePermissionsInTheSameOrderAnswerAtOnceWithoutTheStore)
{
    InstalledComposeService compose(true);
    InstalledAccountStore installed(grantedWithToken("SYSTEM-TOKEN"));
    useComposeAndAccountStoreClasses();
    Answers answers;
    VTFacebookSession::openWithReadPermissions({"user_photos", "read_friendlists"}, answers.callback());
    runUntilAnswered(answers);
    const std::shared_ptr<FCSession> before = VTFacebookSession::sharedSession().value();
    VTFacebookSession::openWithReadPermissions({"user_photos", "read_friendlists"}, answers.callback());
    EXPECT_EQ(*answers.values, (std::vector<bool>{true, true}));
    EXPECT_EQ(installed.store->requests().size(), 1u);
    EXPECT_EQ(VTFacebookSession::sharedSession().value(), before);
    // Another order, or a part of the list, is another request: a new active
    // session, opened through the store. (The token the account left in the
    // cache would open it without the store; it is dropped first.)
    const std::vector<std::vector<std::string>> others = {{"read_friendlists", "user_photos"}, {"read_friendlists"}};
    for (const auto& permissions : others) {
        SCOPED_TRACE(permissions.size());
        const std::shared_ptr<FCSession> earlier = VTFacebookSession::sharedSession().value();
        const size_t asked = installed.store->requests().size();
        const size_t answered = answers.values->size();
        ASSERT_TRUE(FCSessionTokenCachingStrategy().clearToken());
        VTFacebookSession::openWithReadPermissions(permissions, answers.callback());
        runUntilAnswered(answers, answered + 1);
        EXPECT_EQ(answers.values->back(), true);
        EXPECT_EQ(installed.store->requests().size(), asked + 1);
        EXPECT_NE(VTFacebookSession::sharedSession().value().get(), earlier.get());
        EXPECT_EQ(earlier->state(), FCSessionStateClosed);
    }
    EXPECT_EQ(answers.values->size(), 4u);
}

TEST_F(VTFacebookSessionTest, ClosingDropsTheSharedSessionAndOnlyTheLogoutForgetsTheToken)
{
    EXPECT_FALSE(VTFacebookSession::accessToken());
    resetWrapper();
    seedToken(VTFacebookSession::defaultPermissions());
    EXPECT_EQ(VTFacebookSession::accessToken(), kToken);
    const std::shared_ptr<FCSession> before = VTFacebookSession::sharedSession().value();
    VTFacebookSession::close();
    EXPECT_EQ(before->state(), FCSessionStateClosed);
    EXPECT_NE(VTFacebookSession::sharedSession().value(), before);
    EXPECT_EQ(VTFacebookSession::accessToken(), kToken);
    VTFacebookSession::closeAndClearTokenInformation();
    EXPECT_FALSE(VTFacebookSession::accessToken());
    EXPECT_TRUE(FCSessionTokenCachingStrategy().fetchTokenInformation().isNull());
}

TEST_F(VTFacebookSessionTest, WithNoIdentifierConfiguredEveryEntryAnswersNoAndTheProgramGoesOn)
{
    testing_support::writeSettingsFile("");
    testing_support::LogCapture log;
    Answers answers;
    VTFacebookSession::open(answers.callback());
    VTFacebookSession::openWithWritePermissions({"photo_upload"}, answers.callback());
    EXPECT_EQ(*answers.values, (std::vector<bool>{false, false}));
    // The log says what to set and where, not the library's own places.
    EXPECT_TRUE(log.contains("facebook_app_id is not set in " + fnd::Settings::filePath())) << log.text();
    EXPECT_FALSE(log.contains(".plist")) << log.text();
    const fnd::Result<std::shared_ptr<FCSession>> none = VTFacebookSession::sharedSession();
    ASSERT_FALSE(none) << "a session without an identifier";
    EXPECT_EQ(none.error().localizedDescription(), "facebook_app_id is not set in " + fnd::Settings::filePath());
    EXPECT_FALSE(VTFacebookSession::handleOpenURL("fb123456789012://authorize#access_token=x"));
    EXPECT_FALSE(VTFacebookSession::accessToken());
    VTFacebookSession::close();
    VTFacebookSession::closeAndClearTokenInformation();
    VTFacebookSession::handleDidBecomeActive();
}

TEST_F(VTFacebookSessionTest, AReplyNobodyAwaitsIsNotConsumed)
{
    ASSERT_TRUE(VTFacebookSession::sharedSession());
    EXPECT_FALSE(VTFacebookSession::handleOpenURL(std::string("fb") + kAppID + "://authorize#access_token=x"));
    EXPECT_FALSE(VTFacebookSession::handleOpenURL("kestrova://anything"));
}

TEST_F(VTFacebookSessionTest, AnotherServicesCallbackIsNotHandedToTheClient)
{
    // Before any Facebook sign-in of this run, as when the user signs in to Tumblr first.
    const char* callbacks[] = {"kestrova-tumblr://oauth?oauth_token=rq-tok-41&oauth_verifier=vrf-7f3a9",
                               "kestrova-flickr://auth?frob=good", "fbconnect://success#access_token=x"};
    for (const char* callback : callbacks) {
        SCOPED_TRACE(callback);
        testing_support::LogCapture log;
        EXPECT_FALSE(VTFacebookSession::handleOpenURL(callback));
        EXPECT_EQ(log.text(), "") << "nothing of the Facebook client runs";
    }
}

TEST_F(VTFacebookSessionTest, ResyncRenewsTheFirstSystemAccountAndNothingWithoutOne)
{
    VTFacebookSession::resyncAccessTokenWithFacebook();  // no store on this system
    auto listing = std::make_shared<AccountListingStore>(grantedWithToken("T"));
    svc::AccountStore::setFactoryForTesting([listing] { return listing; });
    VTFacebookSession::resyncAccessTokenWithFacebook();
    EXPECT_EQ(listing->renewed(), std::vector<std::string>{"account-1"});
    auto empty = std::make_shared<FakeAccountStore>(refusedWith(svc::ACErrorAccountNotFound));
    svc::AccountStore::setFactoryForTesting([empty] { return empty; });
    VTFacebookSession::resyncAccessTokenWithFacebook();
    EXPECT_TRUE(empty->renewed().empty());
    svc::AccountStore::setFactoryForTesting({});
    listing->finishAnswers();
}

}  // namespace
