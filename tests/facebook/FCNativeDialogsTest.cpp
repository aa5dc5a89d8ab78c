#include "VTFacebookSessionTestSupport.h"

#include "facebook/session/FCNativeDialogs.h"

#include "support/ScreenTest.h"

#include "graphics/Bitmap.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

using namespace session_test;
using namespace wrapper_test;

// What a share sheet's handler was told, in order.
struct HandlerCalls {
    struct Call {
        FCNativeDialogResult result;
        std::optional<fnd::Error> error;
    };
    std::shared_ptr<std::vector<Call>> calls = std::make_shared<std::vector<Call>>();
    FCNativeDialogs::Handler handler() const
    {
        return [calls = calls](FCNativeDialogResult result, const std::optional<fnd::Error>& error) {
            calls->push_back({result, error});
        };
    }
};

gfx::ImageRef smallImage()
{
    return gfx::Image::make(
        gfx::Bitmap::create(2, 2, gfx::AlphaInfo::PremultipliedFirst, std::vector<uint8_t>(16, 255)).value());
}

// The system's Facebook share sheet over the headless window.
class FCNativeDialogsTest : public testing_support::ScreenTest {
protected:
    void SetUp() override
    {
        resetWrapper();
        FCSession::setDefaultAppID(kAppID);
        root = show(std::make_shared<ui::ViewController>());
    }
    void TearDown() override
    {
        resetClientState();
        testing_support::writeSettingsFile("");
    }
    // The active session, opened from a cached token of that sign-in path.
    static std::shared_ptr<FCSession> openActiveSession(FCSessionLoginType loginType)
    {
        EXPECT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(
            cachedToken({"a"}, fnd::Date::now().addingTimeInterval(60 * kDay), fnd::Date::now(), loginType)));
        auto session = FCSession::initWithPermissions({"a"});
        FCSession::setActiveSession(session);
        session->openWithCompletionHandler({});
        EXPECT_TRUE(session->isOpen());
        return session;
    }

    std::shared_ptr<ui::ViewController> root;
};

TEST_F(FCNativeDialogsTest, EachRefusalTellsTheHandlerItsReasonBeforeAnsweringNo)
{
    struct Case {
        const char* name;
        bool composeClass, available, makesSheets;
        FCSessionLoginType activeLogin;  // None: no open session
        std::string_view reason;
    } cases[] = {
        {"no compose class", false, true, true, FCSessionLoginTypeNone, FCErrorNativeDialogNotSupported},
        {"Facebook unavailable", true, false, true, FCSessionLoginTypeNone, FCErrorNativeDialogNotSupported},
        {"signed in through the dialog", true, true, true, FCSessionLoginTypeLoginDialog,
         FCErrorNativeDialogInvalidForSession},
        {"signed in through the browser", true, true, true, FCSessionLoginTypeBrowser,
         FCErrorNativeDialogInvalidForSession},
        {"no sheet", true, true, false, FCSessionLoginTypeNone, FCErrorNativeDialogCantBeDisplayed},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetWrapper();
        FCSession::setDefaultAppID(kAppID);
        std::optional<InstalledComposeService> compose;
        if (c.composeClass)
            compose.emplace(c.available, c.makesSheets);
        if (c.activeLogin != FCSessionLoginTypeNone)
            openActiveSession(c.activeLogin);
        EXPECT_FALSE(FCNativeDialogs::canPresentShareDialogWithSession(nullptr));
        HandlerCalls handler;
        EXPECT_FALSE(FCNativeDialogs::presentShareDialogModallyFrom(
            *root, std::string("hello"), smallImage(), std::string("https://example.test/"), handler.handler()));
        ASSERT_EQ(handler.calls->size(), 1u);
        const HandlerCalls::Call& call = handler.calls->front();
        EXPECT_EQ(call.result, FCNativeDialogResultError);
        ASSERT_TRUE(call.error);
        EXPECT_EQ(call.error->domain, "com.vorteska.fcclient");
        EXPECT_EQ(call.error->code, 7);
        EXPECT_EQ(call.error->userInfo["com.vorteska.fcclient:NativeDialogReasonKey"].string(), c.reason);
        EXPECT_FALSE(root->presentedViewController());
    }
}

TEST_F(FCNativeDialogsTest, TheSheetCarriesTextImagesAndLinksInOrderAndEndsOnce)
{
    struct Case {
        const char* name;
        FCSessionLoginType activeLogin;
        svc::ComposeViewControllerResult ending;
        FCNativeDialogResult result;
    } cases[] = {
        {"never opened, done", FCSessionLoginTypeNone, svc::ComposeViewControllerResult::Done,
         FCNativeDialogResultSucceeded},
        {"system account, cancelled", FCSessionLoginTypeSystemAccount, svc::ComposeViewControllerResult::Cancelled,
         FCNativeDialogResultCancelled},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        resetWrapper();
        FCSession::setDefaultAppID(kAppID);
        InstalledComposeService compose(true);
        if (c.activeLogin != FCSessionLoginTypeNone)
            openActiveSession(c.activeLogin);
        EXPECT_TRUE(FCNativeDialogs::canPresentShareDialogWithSession(nullptr));
        compose.sheets.clear();
        const std::vector<gfx::ImageRef> images{smallImage(), smallImage()};
        HandlerCalls handler;
        EXPECT_TRUE(FCNativeDialogs::presentShareDialogModallyFrom(
            *root, std::string("caption"), images, {"https://a.test/", "https://b.test/"}, handler.handler()));
        ASSERT_EQ(compose.sheets.size(), 1u);
        const std::shared_ptr<svc::ComposeViewController> sheet = compose.sheets[0];
        EXPECT_EQ(sheet->serviceType(), svc::ComposeServiceType::Facebook);
        EXPECT_EQ(sheet->initialText(), "caption");
        EXPECT_EQ(sheet->images(), images);
        EXPECT_EQ(sheet->urls(), (std::vector<std::string>{"https://a.test/", "https://b.test/"}));
        EXPECT_EQ(root->presentedViewController(), sheet);
        EXPECT_TRUE(handler.calls->empty());
        sheet->finish(c.ending);
        sheet->finish(svc::ComposeViewControllerResult::Done);
        ASSERT_EQ(handler.calls->size(), 1u);
        EXPECT_EQ(handler.calls->front().result, c.result);
        EXPECT_FALSE(handler.calls->front().error);
        driver.finishAnimations();
        root->dismissViewController(false);
        driver.finishAnimations();
    }
}

TEST_F(FCNativeDialogsTest, AClosedSessionAndAnEmptyImageListStillShowTheSheet)
{
    InstalledComposeService compose(true);
    auto closed = openActiveSession(FCSessionLoginTypeLoginDialog);
    closed->close();
    HandlerCalls handler;
    EXPECT_TRUE(FCNativeDialogs::presentShareDialogModallyFrom(*root, closed, std::nullopt, {}, {}, handler.handler()));
    ASSERT_EQ(compose.sheets.size(), 1u);
    EXPECT_TRUE(compose.sheets[0]->images().empty());
    EXPECT_TRUE(compose.sheets[0]->initialText().empty());
    EXPECT_TRUE(handler.calls->empty());
}

}  // namespace
