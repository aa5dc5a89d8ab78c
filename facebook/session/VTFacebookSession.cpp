#include "facebook/session/VTFacebookSession.h"

#include "facebook/core/FCErrorDomain.h"
#include "facebook/core/FCHostSettings.h"
#include "facebook/core/VTFacebookAppID.h"
#include "facebook/session/FCSessionErrors.h"

#include "services/AccountStore.h"
#include "services/ClassLookup.h"
#include "services/ComposeViewController.h"

#include "uikit/AlertView.h"

#include "foundation/Bundle.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/UserDefaults.h"

#include <cstdint>

namespace {

struct WrapperState {
    std::shared_ptr<FCSession> shared;
    // Counts the attempts the wrapper started or ended itself: an attempt
    // whose number is no longer the current one was ended by the wrapper
    // and is owed no callback.
    uint64_t currentAttempt = 0;
};

WrapperState& state()
{
    static WrapperState wrapper;
    return wrapper;
}

// A caller's callback, called at most once.
using HeldCallback = std::shared_ptr<VTFacebookSession::Callback>;

HeldCallback hold(VTFacebookSession::Callback callback)
{
    return std::make_shared<VTFacebookSession::Callback>(std::move(callback));
}

void answer(const HeldCallback& held, VTFacebookSignIn outcome)
{
    if (!*held)
        return;
    VTFacebookSession::Callback callback = std::move(*held);
    *held = nullptr;
    callback(outcome);
}

void release(const HeldCallback& held) { *held = nullptr; }

// Runs `body`; a raise of the client is logged and `fallback` returned.
template <typename Result, typename Body>
Result catchingInvalidOperation(std::string_view member, Result fallback, Body body)
{
    try {
        return body();
    } catch (const FCInvalidOperationException& exception) {
        fnd::log("VTFacebookSession: " + std::string(member) + ": " + exception.reason());
        return fallback;
    }
}

// The shared session, or null with the reason logged for `member`.
std::shared_ptr<FCSession> sharedSessionFor(std::string_view member)
{
    fnd::Result<std::shared_ptr<FCSession>> session = VTFacebookSession::sharedSession();
    if (!session) {
        fnd::log("VTFacebookSession: " + std::string(member) + ": " + session.error().localizedDescription());
        return nullptr;
    }
    return std::move(*session);
}

bool endedByTheWrapper(uint64_t attempt) { return attempt != state().currentAttempt; }

// An attempt of the session's own sign-in paths that did not open: stopped by
// the user when they cancelled or denied on the sign-in page (the dialog's
// cancel, the page's "access_denied" reply, a refused reauthorisation) or came
// back from the browser without an answer (the session closed while opening,
// with no error); any other end failed.
VTFacebookSignIn notOpened(FCSessionState sessionState, const std::optional<fnd::Error>& error)
{
    if (!error)
        return sessionState == FCSessionStateClosedLoginFailed ? VTFacebookSignIn::stoppedByTheUser()
                                                               : VTFacebookSignIn(false);
    const fnd::Value reason = error->userInfo.isDictionary() ? error->userInfo[FCErrorLoginFailedReason] : fnd::Value();
    const bool stopped = error->code == FCErrorLoginFailedOrCancelled && reason.isString() &&
        (reason.string() == FCInlineLoginCancelled || reason.string() == "access_denied" ||
         reason.string() == FCErrorReauthorizeFailedReasonUserCancelled);
    return stopped ? VTFacebookSignIn::stoppedByTheUser() : VTFacebookSignIn(false);
}

bool isClosedOrOpening(FCSessionState sessionState)
{
    return sessionState == FCSessionStateCreatedOpening || sessionState == FCSessionStateClosed ||
        sessionState == FCSessionStateClosedLoginFailed;
}

// After a system-account completion: the shared session is the active one,
// and a callback still held learns whether it is open.
void finish(const HeldCallback& held)
{
    state().shared = FCSession::activeSession();
    answer(held, state().shared->isOpen());
}

}  // namespace

const FCSession::Permissions& VTFacebookSession::defaultPermissions()
{
    static const FCSession::Permissions permissions{"publish_stream", "photo_upload", "user_photos", "read_friendlists",
                                                    "friends_photos"};
    return permissions;
}

fnd::Result<std::shared_ptr<FCSession>> VTFacebookSession::sharedSession()
{
    if (!state().shared) {
        FCSession::setDefaultAppID(kFacebookAppID());
        // The application's identifier is a setting: a failure names it and
        // the file, not the library's own places.
        if (FCSession::defaultAppID().empty())
            return fnd::Error::make(std::string(FacebookSDKDomain), FCErrorLoginFailedOrCancelled,
                                    std::string(FCHostSettings::kAppIDKey) + " is not set in " +
                                        fnd::Settings::filePath());
        auto session = FCSession::initWithPermissions(defaultPermissions());
        // Made active first: the session it replaces reports its closing
        // while still the active one, and the wrapper must end up with this one.
        FCSession::setActiveSession(session);
        state().shared = std::move(session);
    }
    return state().shared;
}

bool VTFacebookSession::systemAccountAvailable()
{
    return svc::classExists("SLComposeViewController") &&
        svc::ComposeViewController::isAvailableForServiceType(svc::ComposeServiceType::Facebook);
}

void VTFacebookSession::openWithReadPermissions(const FCSession::Permissions& permissions, Callback callback)
{
    openWithPermissions(permissions, std::move(callback), true);
}

void VTFacebookSession::openWithWritePermissions(const FCSession::Permissions& permissions, Callback callback)
{
    openWithPermissions(permissions, std::move(callback), false);
}

void VTFacebookSession::openWithPermissions(const FCSession::Permissions& permissions, Callback callback, bool readMode)
{
    if (!systemAccountAvailable()) {
        open(std::move(callback));
        return;
    }
    const HeldCallback held = hold(std::move(callback));
    const bool started = catchingInvalidOperation("openWithPermissions", false, [&] {
        const std::shared_ptr<FCSession> active = FCSession::activeSessionIfOpen();
        if (state().shared && state().shared->isOpen() && active && active->permissions() == permissions) {
            answer(held, true);
            return true;
        }
        const uint64_t attempt = ++state().currentAttempt;
        // The account store's session takes the default identifier: the
        // configured one, when there is one, over an earlier default.
        if (const std::string appID = kFacebookAppID(); !appID.empty())
            FCSession::setDefaultAppID(appID);
        if (readMode)
            FCSession::openActiveSessionWithReadPermissions(
                permissions, true,
                [held, attempt](const std::shared_ptr<FCSession>&, FCSessionState sessionState,
                                const std::optional<fnd::Error>& error) {
                    if (error) {
                        resyncAccessTokenWithFacebook();
                        answer(held, false);
                    } else if (sessionState == FCSessionStateClosedLoginFailed) {
                        // Closed while opening: silent when a newer attempt replaced it.
                        if (endedByTheWrapper(attempt))
                            release(held);
                        else
                            answer(held, false);
                    } else {
                        finish(held);
                    }
                });
        else
            FCSession::openActiveSessionWithPublishPermissions(
                permissions, FCSessionDefaultAudienceEveryone, true,
                [held](const std::shared_ptr<FCSession>&, FCSessionState, const std::optional<fnd::Error>& error) {
                    if (error) {
                        resyncAccessTokenWithFacebook();
                        answer(held, false);
                    } else {
                        finish(held);
                    }
                });
        return true;
    });
    if (!started)
        answer(held, false);
}

void VTFacebookSession::open(Callback callback)
{
    const HeldCallback held = hold(std::move(callback));
    const bool started = catchingInvalidOperation("open", false, [&] {
        std::shared_ptr<FCSession> session = sharedSessionFor("open");
        if (session && session->state() == FCSessionStateCreatedOpening)
            close();  // the earlier attempt ends silently: this one replaces it
        if (session && isClosedOrOpening(session->state())) {
            state().shared.reset();
            session = sharedSessionFor("open");
        }
        if (!session)
            return false;
        if (session->isOpen()) {
            answer(held, true);
            return true;
        }
        const uint64_t attempt = ++state().currentAttempt;
        session->openWithCompletionHandler([held, attempt](const std::shared_ptr<FCSession>& opened,
                                                           FCSessionState sessionState,
                                                           const std::optional<fnd::Error>& error) {
            if (!error && sessionState == FCSessionStateClosedLoginFailed && endedByTheWrapper(attempt))
                release(held);
            else if (opened && opened->isOpen())
                answer(held, true);
            else
                answer(held, notOpened(sessionState, error));
        });
        return true;
    });
    if (!started)
        answer(held, false);
}

void VTFacebookSession::close()
{
    catchingInvalidOperation("close", false, [] {
        ++state().currentAttempt;
        const std::shared_ptr<FCSession> session = sharedSessionFor("close");
        if (!session)
            return false;
        session->close();
        // Dropped after closing: the closing's completions point it at the
        // closed active session again.
        state().shared.reset();
        return true;
    });
}

void VTFacebookSession::closeAndClearTokenInformation()
{
    catchingInvalidOperation("closeAndClearTokenInformation", false, [] {
        ++state().currentAttempt;
        const std::shared_ptr<FCSession> session = sharedSessionFor("closeAndClearTokenInformation");
        if (!session)
            return false;
        session->closeAndClearTokenInformation();
        state().shared.reset();
        return true;
    });
}

void VTFacebookSession::logOut()
{
    closeAndClearTokenInformation();
    // Written now, as the token's removal is: a crash before the next
    // autosave must not bring the signed-out user's name back.
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.removeObjectForKey(kVTFacebookUserNameKey);
    defaults.synchronize();
}

bool VTFacebookSession::handleOpenURL(const std::string& url)
{
    // Every address the application is asked to open comes here first, the
    // Tumblr and Flickr sign-ins' callbacks too. Only one of the Facebook
    // sign-in's own scheme ("fb" and the application's identifier) can be a
    // reply: any other is no business of the client, which would otherwise
    // make a session only to ask it.
    const std::string appID = kFacebookAppID();
    if (appID.empty() || !url.starts_with("fb" + appID))
        return false;
    return catchingInvalidOperation("handleOpenURL", false,
                                    [&] { return FCSession::activeSession()->handleOpenURL(url); });
}

void VTFacebookSession::handleDidBecomeActive()
{
    catchingInvalidOperation("handleDidBecomeActive", false, [] {
        if (const std::shared_ptr<FCSession> session = state().shared)
            session->handleDidBecomeActive();
        return true;
    });
}

std::optional<std::string> VTFacebookSession::accessToken()
{
    return catchingInvalidOperation("accessToken", std::optional<std::string>(), []() -> std::optional<std::string> {
        const std::shared_ptr<FCSession> session = sharedSessionFor("accessToken");
        std::string token = session ? session->accessToken() : std::string();
        if (token.empty())
            return std::nullopt;
        return token;
    });
}

void VTFacebookSession::resyncAccessTokenWithFacebook()
{
    const std::shared_ptr<svc::AccountStore> store = svc::AccountStore::make();
    if (!store)
        return;
    const std::optional<svc::AccountType> type =
        store->accountTypeWithAccountTypeIdentifier(svc::ACAccountTypeIdentifierFacebook);
    if (!type)
        return;
    const std::vector<svc::Account> accounts = store->accountsWithAccountType(*type);
    if (!accounts.empty())
        store->renewCredentialsForAccount(accounts.front(),
                                          [](svc::AccountCredentialRenewResult, const std::optional<fnd::Error>&) {});
}

void VTFacebookSession::resetForTesting()
{
    state().shared.reset();
    ++state().currentAttempt;
}

void VTFacebookSession::showLoginErrorAlert()
{
    ui::AlertView::create(fnd::localizedString("Error"),
                          fnd::localizedString("An error occurred while trying to connect to your Facebook account. "
                                               "Please try again later"),
                          {}, fnd::localizedString("OK"))
        ->show();
}
