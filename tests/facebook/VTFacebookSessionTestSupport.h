#pragma once

// What the tests of the application's Facebook entry points share: a system
// share service that tests install, and a fresh wrapper with a configured
// application identifier.

#include "FCSignInTestSupport.h"

#include "facebook/dialogs/FCLoginDialog.h"
#include "facebook/session/VTFacebookSession.h"

#include "services/ComposeViewController.h"

#include "support/SettingsFile.h"

#include <string>
#include <vector>

namespace wrapper_test {

// The system has the compose class and the account store's (the account
// store's installer claims the lookup for its class alone).
inline void useComposeAndAccountStoreClasses()
{
    svc::setClassExistsOverrideForTesting(
        [](std::string_view name) { return name == "SLComposeViewController" || name == "ACAccountStore"; });
}

// The system's share service for the test's lifetime: the compose class
// exists (with the account store's, for the system sign-in), Facebook is
// available or not, and each sheet made is kept for the test to end.
class InstalledComposeService {
public:
    InstalledComposeService(bool available, bool makesSheets = true)
    {
        useComposeAndAccountStoreClasses();
        svc::ComposeViewController::setServiceForTesting(
            {[available](svc::ComposeServiceType type) {
                 return available && type == svc::ComposeServiceType::Facebook;
             },
             [this, makesSheets](svc::ComposeServiceType type) -> std::shared_ptr<svc::ComposeViewController> {
                 if (!makesSheets)
                     return nullptr;
                 sheets.push_back(std::make_shared<svc::ComposeViewController>(type));
                 return sheets.back();
             }});
    }
    ~InstalledComposeService()
    {
        svc::ComposeViewController::setServiceForTesting({});
        svc::setClassExistsOverrideForTesting({});
    }
    InstalledComposeService(const InstalledComposeService&) = delete;
    InstalledComposeService& operator=(const InstalledComposeService&) = delete;

    std::vector<std::shared_ptr<svc::ComposeViewController>> sheets;
};

// The wrapper's callback answers, in order: whether the session opened, and
// whether the user stopped the sign-in.
struct Answers {
    std::shared_ptr<std::vector<bool>> values = std::make_shared<std::vector<bool>>();
    std::shared_ptr<std::vector<bool>> stops = std::make_shared<std::vector<bool>>();
    VTFacebookSession::Callback callback() const
    {
        return [values = values, stops = stops](VTFacebookSignIn outcome) {
            values->push_back(outcome.open);
            stops->push_back(outcome.stoppedByUser);
        };
    }
};

// What the login dialog's web view asks before loading `address`: the way
// the page's answers (approve, cancel, deny) reach the dialog.
inline bool navigate(FCLoginDialog& dialog, const std::string& address)
{
    return dialog.webViewShouldStartLoadWithRequest(dialog.webView(), net::URLRequest(*fnd::URL::parse(address)),
                                                    ui::WebViewNavigationType::Other);
}

inline void resetWrapper()
{
    VTFacebookSession::resetForTesting();
    session_test::resetClientState();
    // Appended step by step: GCC 12 sees a false out-of-bounds copy in the
    // chained concatenation of temporaries.
    std::string settings = "facebook_app_id = ";
    settings.append(session_test::kAppID).append("\n");
    testing_support::writeSettingsFile(settings);
}

}  // namespace wrapper_test
