#pragma once

// What the Facebook sharing tests share: a Facebook client whose answers
// the test scripts and whose calls it records, and a screen test over the
// share manager with that client, online, with the product's addresses set.

#include "../facebook/VTFacebookSessionTestSupport.h"
#include "ServicesSetUpWithoutService.h"
#include "ShareScreenTest.h"
#include "ShareTestNetwork.h"

#include "ShareManager/facebook/VTFacebookShareManager.h"

#include "facebook/session/VTFacebookSession.h"

#include "support/RealTimeWait.h"
#include "support/SettingsFile.h"
#include "support/loopback/FacebookFakeService.h"

#include "services/ClassLookup.h"
#include "services/ComposeViewController.h"

#include "uikit/Application.h"

#include "foundation/UserDefaults.h"

#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace facebook_share_test {

inline constexpr const char* kStoreURL = "https://store.example/lumetra";
inline constexpr const char* kSiteURL = "https://lumetra.example";
inline constexpr const char* kContentHost = "https://content.example";
inline constexpr const char* kLikePageURL = "https://content.example/appdata/lumetrax/like_btn.html";

inline std::string joined(const std::vector<std::string>& names)
{
    std::string text;
    for (const std::string& name : names)
        text += (text.empty() ? "" : ",") + name;
    return text;
}

// Answers as the test says and records every call, in order, as a line:
// "read <permissions>", "write <permissions>", "me", "request <path>",
// "sheet", "close".
class ScriptedFacebookClient : public VTFacebookClient {
public:
    // Never: the sign-in never ends; Stopped: the user cancels or denies it.
    enum class Open { Yes, No, Stopped, Never };
    struct Sheet {
        std::string text;
        gfx::ImageRef image;
        std::optional<std::string> url;
        ShareHandler handler;
    };

    Open readOpens = Open::Yes;
    Open writeOpens = Open::Yes;
    std::optional<std::string> meName = std::string("Ada Lovelace");
    bool meFails = false;
    // Whether each coming request fails, in order; past the list they succeed.
    std::deque<bool> requestFails;
    // NO: a sheet cannot be shown (its handler hears result 2 at once).
    bool sheetShows = false;
    std::string token = "SCRIPTED-TOKEN-1";

    std::string defaultAppID;
    std::vector<std::string> calls;
    std::vector<Request> requests;
    std::vector<double> timeouts;
    std::vector<Sheet> sheets;

    void setDefaultAppID(const std::string& appID) override { defaultAppID = appID; }
    void openWithReadPermissions(const FCSession::Permissions& permissions, OpenCallback callback) override
    {
        calls.push_back("read " + joined(permissions));
        answer(readOpens, callback);
    }
    void openWithWritePermissions(const FCSession::Permissions& permissions, OpenCallback callback) override
    {
        calls.push_back("write " + joined(permissions));
        answer(writeOpens, callback);
    }
    // As the session's sign-out: the token and the stored name go.
    void logOut() override
    {
        calls.push_back("close");
        token.clear();
        fnd::UserDefaults::standard().removeObjectForKey(kVTFacebookUserNameKey);
    }
    std::string activeSessionAccessToken() override { return token; }
    void startForMe(MeHandler handler) override
    {
        calls.push_back("me");
        if (meFails)
            handler(std::nullopt, fnd::Error::make("test", 5, "the user could not be read"));
        else
            handler(meName, std::nullopt);
    }
    void startRequest(const Request& request, double timeout, RequestHandler handler) override
    {
        calls.push_back("request " + pathOf(request));
        requests.push_back(request);
        timeouts.push_back(timeout);
        const bool fails = !requestFails.empty() && requestFails.front();
        if (!requestFails.empty())
            requestFails.pop_front();
        handler(fails ? std::optional<fnd::Error>(fnd::Error::make("test", 5, "the call failed")) : std::nullopt);
    }
    bool presentShareDialog(ui::ViewController& /*presenter*/, const std::string& text, gfx::ImageRef image,
                            const std::optional<std::string>& url, ShareHandler handler) override
    {
        calls.push_back("sheet");
        if (!sheetShows) {
            handler(FCNativeDialogResultError, fnd::Error::make("test", 7, "no sheet"));
            return false;
        }
        sheets.push_back({text, std::move(image), url, std::move(handler)});
        return true;
    }

    static std::string pathOf(const Request& request)
    {
        switch (request.kind) {
        case RequestKind::UploadPhoto: return "me/photos";
        case RequestKind::StatusUpdate: return "me/feed (status)";
        case RequestKind::GraphPath: return request.graphPath;
        }
        return {};
    }

private:
    static void answer(Open open, const OpenCallback& callback)
    {
        if (open == Open::Stopped)
            callback(VTFacebookSignIn::stoppedByTheUser());
        else if (open != Open::Never)
            callback(open == Open::Yes);
    }
};

// The value of a request's parameter when it is text.
inline std::optional<std::string> textParameter(const VTFacebookClient::Request& request, const std::string& key)
{
    const FCRequestParameters::Parameter* value = request.parameters.find(key);
    if (!value || !std::holds_alternative<std::string>(*value))
        return std::nullopt;
    return std::get<std::string>(*value);
}

// The system's compose class (with or without a Facebook account) for the
// test's lifetime, its sheets kept.
using SystemComposeClass = wrapper_test::InstalledComposeService;

// The share manager over the driver's window, online, the consent already
// given, nobody's name stored, the addresses configured, https links
// recorded instead of opened.
class FacebookShareTest : public share_test::ShareScreenTest {
protected:
    void SetUp() override
    {
        ShareScreenTest::SetUp();
        testing_support::writeSettingsFile(share_test::everyServiceSetUpWithoutService() + settingsText());
        fnd::UserDefaults::standard().setBool(false, kShowVorteskaAlert);
        fnd::UserDefaults::standard().removeObjectForKey(kVTFacebookUserNameKey);
        ui::Application::sharedApplication().registerURLScheme("https", [this](const std::string& url) {
            openedURLs.push_back(url);
            return true;
        });
        useFacebookManager();
    }
    void TearDown() override
    {
        ui::Application::sharedApplication().unregisterURLScheme("https");
        if (root->modalViewController())
            root->dismissModalViewControllerAnimated(false);
        manager->setFacebookShareManagerForTesting(nullptr);
        ShareScreenTest::TearDown();
        testing_support::writeSettingsFile("");
    }

    // The settings the tests run with besides the services' keys (which the
    // fake service's subclass sets itself).
    virtual std::string settingsText() const
    {
        return std::string("store_page_url = ") + kStoreURL + "\napp_site_url = " + kSiteURL +
            "\nnews_host = " + kContentHost + "\n";
    }
    // Gives the share manager a Facebook manager over the scripted client.
    virtual void useFacebookManager()
    {
        manager->setFacebookShareManagerForTesting(std::make_shared<VTFacebookShareManager>(client));
    }

    std::shared_ptr<VTFacebookShareManager> facebook() { return manager->facebookShareManager(); }
    // The alert on top: "title / message", or "none".
    std::string topAlert() const
    {
        const ui::AlertView* alert = driver.visibleAlert();
        return alert ? alert->title() + " / " + alert->message() : "none";
    }

    share_test::TestNetwork network;
    std::shared_ptr<ScriptedFacebookClient> client = std::make_shared<ScriptedFacebookClient>();
    std::vector<std::string> openedURLs;
};

// The application's own Facebook client against the fake service over TLS,
// signed in: the token cache holds a token the service takes (its default
// user, "Test User").
class FacebookServiceTest : public FacebookShareTest {
protected:
    void useFacebookManager() override
    {
        session_test::resetClientState();
        VTFacebookSession::resetForTesting();
        service = testing_support::FacebookFakeService::start(settingsText());
        ASSERT_TRUE(service);
        signIn();
        manager->setFacebookShareManagerForTesting(std::make_shared<VTFacebookShareManager>());
    }
    void TearDown() override
    {
        FacebookShareTest::TearDown();
        VTFacebookSession::resetForTesting();
        session_test::resetClientState();
        service.reset();
        testing_support::writeSettingsFile("");
    }

    static void signIn()
    {
        ASSERT_TRUE(FCSessionTokenCachingStrategy().cacheTokenInformation(
            session_test::cachedToken(VTFacebookSession::defaultPermissions())));
    }

    bool waitFor(const std::function<bool()>& condition)
    {
        return testing_support::waitInRealTime(driver, condition, 30);
    }
    bool waitForAlert(const std::string& title)
    {
        return waitFor([&] { return driver.visibleAlert() && driver.visibleAlert()->title() == title; });
    }

    std::unique_ptr<testing_support::FacebookFakeService> service;
};

}  // namespace facebook_share_test
