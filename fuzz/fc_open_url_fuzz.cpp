// Feeds arbitrary bytes, as the URL the application is opened with, to the
// Facebook login session while it waits for the browser's reply: any
// program of the user can open the application's URL scheme.
// Each reply ends one way: refused and nothing changed, the session open
// with a token, the login failed, or the browser asked again.

#include "FuzzSupport.h"

#include "facebook/session/FCSession.h"

#include "uikit/Application.h"

#include "foundation/UserDefaults.h"

#include <chrono>
#include <cstdint>
#include <string>
#include <string_view>

using fuzzing::check;

namespace {

constexpr const char* kAppID = "123456789012";

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The token cache writes to the user defaults.
    fuzzing::useScratchHome();
    // A token the defaults cannot keep is logged.
    fuzzing::silenceLog();
    fnd::UserDefaults::standard().setAutosaveDelay(std::chrono::hours(24));
    // A browser that takes every address and never answers.
    ui::Application::sharedApplication().registerURLScheme("https", [](const std::string&) { return true; });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const std::string url(reinterpret_cast<const char*>(data), size);

    FCSessionTokenCachingStrategy::defaultInstance()->clearToken();
    auto session = FCSession::initWithAppID(kAppID, {"user_photos"}, std::nullopt, nullptr);
    session->openWithBehavior(FCSessionLoginBehaviorWithNoFallbackToWebView, {});
    check(session->loginTypeOfPendingOpenUrlCallback() == FCSessionLoginTypeBrowser, "the browser was asked");

    const bool handled = session->handleOpenURL(url);
    if (!url.starts_with(session->appBaseUrl())) {
        check(!handled, "another address is refused");
        check(session->state() == FCSessionStateCreatedOpening, "a refused reply changes nothing");
        check(session->loginTypeOfPendingOpenUrlCallback() == FCSessionLoginTypeBrowser,
              "a refused reply leaves the wait");
        return 0;
    }
    check(handled, "the awaited reply is taken");
    switch (session->state()) {
    case FCSessionStateOpen:
        check(!session->accessToken().empty(), "an open session has a token");
        check(session->loginType() == FCSessionLoginTypeBrowser, "the browser's token");
        break;
    case FCSessionStateClosedLoginFailed: check(session->accessToken().empty(), "a failed login has no token"); break;
    case FCSessionStateCreatedOpening:
        check(session->loginTypeOfPendingOpenUrlCallback() == FCSessionLoginTypeBrowser, "the browser again");
        break;
    default: check(false, "the reply ends in one of three states");
    }
    return 0;
}
