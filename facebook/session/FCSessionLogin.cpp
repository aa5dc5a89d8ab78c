// The login paths of FCSession (the Facebook application, the browser, the
// login dialog) and the replies that come back from them.

#include "facebook/core/FCHostSettings.h"
#include "facebook/dialogs/FCDialogCallback.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/session/FCSession.h"

#include "services/AccountStore.h"
#include "services/ClassLookup.h"

#include "uikit/Application.h"
#include "uikit/Device.h"

#include "network/HTTPCookieStorage.h"

#include "foundation/Log.h"
#include "foundation/URL.h"

namespace {

constexpr std::string_view kLoginDialogPath = "/dialog/oauth";
// Where the dialog's page ends: never loaded, read by the dialog.
constexpr std::string_view kLoginDialogRedirectURI = "fbconnect://success";
constexpr const char* kClosedSessionReplyMessage =
    "FCConditionalLog: handleOpenURL should not be called once a session has closed";
// Never the URL itself: a forged reply may carry someone's token.
constexpr const char* kUnexpectedReplyMessage = "FCConditionalLog: refused an unexpected login reply";

std::string dialogEndpoint() { return FCHostSettings::httpsURL(FCHostSettings::webHost(), kLoginDialogPath); }

FCDialog::Params dialogParams(const FCRequestParameters& params)
{
    FCDialog::Params result;
    for (const auto& [key, value] : params.entries())
        result[key] = FCRequest::parameterText(value);
    return result;
}

std::string joined(const FCSession::Permissions& permissions)
{
    std::string text;
    for (const std::string& permission : permissions)
        text += (text.empty() ? "" : ",") + permission;
    return text;
}

bool awaitsOpenURLReply(FCSessionLoginType pending)
{
    return pending == FCSessionLoginTypeFacebookApplication || pending == FCSessionLoginTypeBrowser;
}

}  // namespace

void FCSession::authorizeWithPermissions(const Permissions& permissions, FCSessionLoginBehavior behavior,
                                         FCSessionDefaultAudience defaultAudience, bool isReauthorize)
{
    const bool integratedAuth = behavior == FCSessionLoginBehaviorUseSystemAccountIfPresent;
    const bool appAndBrowser = behavior == FCSessionLoginBehaviorWithFallbackToWebView ||
        behavior == FCSessionLoginBehaviorWithNoFallbackToWebView ||
        behavior == FCSessionLoginBehaviorUseSystemAccountIfPresent;
    const bool fallback =
        behavior == FCSessionLoginBehaviorWithFallbackToWebView || behavior == FCSessionLoginBehaviorForcingWebView;
    authorizeWithPermissions(permissions, defaultAudience, integratedAuth, appAndBrowser, appAndBrowser, fallback,
                             isReauthorize);
}

void FCSession::authorizeWithPermissions(const Permissions& permissions, FCSessionDefaultAudience defaultAudience,
                                         bool integratedAuth, bool FCAppAuth, bool safariAuth, bool fallback,
                                         bool isReauthorize)
{
    // Held throughout: a path's handler may drop the caller's reference.
    const std::shared_ptr<FCSession> self = shared_from_this();
    FCRequestParameters params;
    params.set("client_id", appID_);
    params.set("type", std::string("user_agent"));
    params.set("redirect_uri", std::string(kLoginDialogRedirectURI));
    params.set("display", std::string("touch"));
    params.set("sdk", std::string("ios"));
    if (!permissions.empty())
        params.set("scope", joined(permissions));
    if (urlSchemeSuffix_)
        params.set("local_client_id", *urlSchemeSuffix_);

    deleteFacebookCookies();

    // A reauthorisation stays with the system account only when its token came from there.
    if (integratedAuth && (!isReauthorize || isOSIntegratedFacebookLoginToken_) && svc::classExists("ACAccountStore")) {
        const std::shared_ptr<svc::AccountStore> store = svc::AccountStore::make();
        const std::optional<svc::AccountType> accountType =
            store ? store->accountTypeWithAccountTypeIdentifier(svc::ACAccountTypeIdentifierFacebook) : std::nullopt;
        if (accountType) {
            authorizeUsingSystemAccountStore(store, *accountType, permissions, defaultAudience, isReauthorize);
            return;
        }
    }
    if (ui::Device::currentDevice().isMultitaskingSupported() && (FCAppAuth || safariAuth)) {
        if (openLoginURL(params, FCAppAuth, safariAuth))
            return;
        loginTypeOfPendingOpenUrlCallback_ = FCSessionLoginTypeNone;
    }
    if (fallback) {
        showLoginDialog(params);
        return;
    }
    transitionAndCallHandlerWithState(FCSessionStateClosedLoginFailed,
                                      errorLoginFailedWithReason(FCErrorLoginNotCancelled), std::nullopt, std::nullopt,
                                      false, FCSessionLoginTypeNone);
}

bool FCSession::openLoginURL(const FCRequestParameters& params, bool FCAppAuth, bool safariAuth)
{
    ui::Application& application = ui::Application::sharedApplication();
    // The pending type is set first: an opener may answer at once.
    if (FCAppAuth) {
        const std::string scheme = urlSchemeSuffix_ ? "fbauth2" : "fbauth";
        loginTypeOfPendingOpenUrlCallback_ = FCSessionLoginTypeFacebookApplication;
        if (application.openURL(FCRequest::serializeURL(scheme + "://authorize", params)))
            return true;
    }
    if (!safariAuth)
        return false;
    // The browser's copy alone comes back through the application's scheme;
    // the dialog's keeps the address its page ends on.
    FCRequestParameters browserParams = params;
    browserParams.set("redirect_uri", appBaseUrl());
    loginTypeOfPendingOpenUrlCallback_ = FCSessionLoginTypeBrowser;
    return application.openURL(FCRequest::serializeURL(dialogEndpoint(), browserParams));
}

void FCSession::showLoginDialog(const FCRequestParameters& params)
{
    // A dialog left from an earlier attempt goes before the new one shows.
    dropLoginDialog();
    loginDialog_ = std::make_shared<FCLoginDialog>(
        dialogEndpoint(), dialogParams(params),
        std::weak_ptr<FCLoginDialogDelegate>(std::static_pointer_cast<FCLoginDialogDelegate>(shared_from_this())));
    loginDialog_->show();
}

void FCSession::dropLoginDialog()
{
    if (const std::shared_ptr<FCLoginDialog> dialog = std::exchange(loginDialog_, nullptr))
        dialog->dismiss(false);
}

void FCSession::deleteFacebookCookies()
{
    const std::optional<fnd::URL> url = fnd::URL::parse("http://" + FCHostSettings::loginHost());
    if (!url)
        return;
    net::HTTPCookieStorage& storage = net::HTTPCookieStorage::sharedHTTPCookieStorage();
    for (const net::HTTPCookie& cookie : storage.cookiesForURL(*url))
        storage.deleteCookie(cookie);
}

std::string FCSession::appBaseUrl() const { return "fb" + appID_ + urlSchemeSuffix_.value_or("") + "://authorize"; }

fnd::Date FCSession::expirationDateFromExpirationTimeString(const std::optional<std::string>& expiresIn)
{
    return FCDialogCallback::expirationDateFromSeconds(expiresIn, fnd::Date::now());
}

fnd::Date FCSession::expirationDateOfReply(const FCUtility::QueryDictionary& parameters)
{
    const auto expiresIn = parameters.find("expires_in");
    return expirationDateFromExpirationTimeString(expiresIn == parameters.end() ? std::nullopt
                                                                                : std::optional(expiresIn->second));
}

bool FCSession::handleOpenURL(std::string_view url)
{
    if (!checkThreadAffinity())
        return false;
    if (!url.starts_with(appBaseUrl()))
        return false;
    const FCSessionLoginType pending = std::exchange(loginTypeOfPendingOpenUrlCallback_, FCSessionLoginTypeNone);

    // The fragment, else the query.
    const size_t hash = url.find('#');
    std::string_view parameterText;
    if (hash != std::string_view::npos) {
        parameterText = url.substr(hash + 1);
    } else if (const size_t question = url.find('?'); question != std::string_view::npos) {
        parameterText = url.substr(question + 1);
    }
    const FCUtility::QueryDictionary parameters = FCUtility::dictionaryByParsingURLQueryPart(parameterText);
    std::optional<std::string> accessToken;
    if (const auto token = parameters.find("access_token"); token != parameters.end() && !token->second.empty())
        accessToken = token->second;

    switch (state_) {
    case FCSessionStateOpen:
    case FCSessionStateOpenTokenExtended:
        if (!reauthorizeHandler_ || !awaitsOpenURLReply(pending))
            break;
        return handleOpenURLReauthorize(parameters, accessToken);
    case FCSessionStateCreatedOpening:
        if (!awaitsOpenURLReply(pending))
            break;
        handleOpenURLLogin(parameters, accessToken, pending);
        return true;
    default: fnd::log(kClosedSessionReplyMessage); return false;
    }
    fnd::log(kUnexpectedReplyMessage);
    return false;
}

void FCSession::handleOpenURLLogin(const FCUtility::QueryDictionary& parameters,
                                   const std::optional<std::string>& accessToken, FCSessionLoginType loginType)
{
    const auto value = [&parameters](std::string_view key) -> std::optional<std::string> {
        const auto found = parameters.find(key);
        return found == parameters.end() ? std::nullopt : std::optional<std::string>(found->second);
    };
    if (accessToken) {
        const fnd::Date expirationDate = expirationDateOfReply(parameters);
        isFacebookLoginToken_ = true;
        isOSIntegratedFacebookLoginToken_ = false;
        refreshDate_ = fnd::Date::now();
        transitionAndCallHandlerWithState(FCSessionStateOpen, std::nullopt, *accessToken, expirationDate, true,
                                          loginType);
        return;
    }
    const std::string error = value("error").value_or("");
    if (error == "service_disabled_use_browser") {
        authorizeWithPermissions(permissions_, defaultDefaultAudience_, false, false, true, false, false);
        return;
    }
    if (error == "service_disabled") {
        authorizeWithPermissions(permissions_, defaultDefaultAudience_, false, false, false, false, false);
        return;
    }
    const std::optional<std::string> errorCode = value("error_code");
    transitionAndCallHandlerWithState(
        FCSessionStateClosedLoginFailed,
        errorLoginFailedWithReason(error, errorCode ? fnd::Value(*errorCode) : fnd::Value()), std::nullopt,
        std::nullopt, false, FCSessionLoginTypeNone);
}

void FCSession::fcDialogLogin(const std::string& token, fnd::Date expirationDate)
{
    loginDialog_.reset();
    refreshDate_ = fnd::Date::now();
    transitionAndCallHandlerWithState(FCSessionStateOpen, std::nullopt, token, expirationDate, true,
                                      FCSessionLoginTypeLoginDialog);
}

void FCSession::fcDialogNotLogin(bool cancelled)
{
    loginDialog_.reset();
    transitionAndCallHandlerWithState(
        FCSessionStateClosedLoginFailed,
        errorLoginFailedWithReason(cancelled ? FCInlineLoginCancelled : FCErrorLoginNotCancelled), std::nullopt,
        std::nullopt, false, FCSessionLoginTypeNone);
}

void FCSession::handleDidBecomeActive()
{
    const std::shared_ptr<FCSession> active = activeSessionSlot();
    if (active && active->state_ != FCSessionStateCreated && !isClosedState(active->state_) &&
        loginTypeOfPendingOpenUrlCallback_ != FCSessionLoginTypeNone) {
        // The user came back without the reply: the sign-in was abandoned.
        if (active->state_ == FCSessionStateCreatedOpening)
            active->close();
        else
            callReauthorizeHandlerAndClearState(
                errorLoginFailedWithReason(FCErrorReauthorizeFailedReasonUserCancelled));
    }
    loginTypeOfPendingOpenUrlCallback_ = FCSessionLoginTypeNone;
}
