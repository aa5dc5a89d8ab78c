// FCSession's sign-in through the system's Facebook account.

#include "facebook/core/FCLogger.h"
#include "facebook/core/FCSettings.h"
#include "facebook/session/FCSession.h"

#include "services/AccountStore.h"
#include "services/ClassLookup.h"

#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <algorithm>

namespace {

constexpr const char* kSystemAccountPublishWithoutAudienceReason =
    "FCSession: One or more publish permission was requested without specifying an audience; use "
    "FCSessionDefaultAudienceJustMe, FCSessionDefaultAudienceFriends, or FCSessionDefaultAudienceEveryone";
constexpr std::string_view kAppIDMismatch = "remote_app_id does not match stored id";

std::optional<std::string_view> accountStoreAudience(FCSessionDefaultAudience audience)
{
    switch (audience) {
    case FCSessionDefaultAudienceJustMe: return svc::ACFacebookAudienceOnlyMe;
    case FCSessionDefaultAudienceFriends: return svc::ACFacebookAudienceFriends;
    case FCSessionDefaultAudienceEveryone: return svc::ACFacebookAudienceEveryone;
    case FCSessionDefaultAudienceNone: break;
    }
    return std::nullopt;
}

// A refusal that names the identifier mismatch, or says nothing at all, is
// most often a wrongly configured application: worth a line for its developer.
void logIfConfigurationMismatch(const std::optional<fnd::Error>& error)
{
    if (!error || error->code != svc::ACErrorPermissionDenied)
        return;
    const fnd::Value& description = error->userInfo[fnd::Error::kLocalizedDescriptionKey];
    if (description.isString() && description.string().find(kAppIDMismatch) == std::string::npos)
        return;
    fnd::log("FCConditionalLog: System authorization failed:'" + error->localizedDescription() +
             "'. This may be caused by a mismatch between the bundle identifier and the bundle identifier "
             "configured for the application at the service's developer site.");
}

FCSession::Permissions unionOf(const FCSession::Permissions& first, const FCSession::Permissions& second)
{
    FCSession::Permissions result = first;
    for (const std::string& permission : second)
        if (std::find(result.begin(), result.end(), permission) == result.end())
            result.push_back(permission);
    return result;
}

}  // namespace

void FCSession::authorizeUsingSystemAccountStore(const std::shared_ptr<svc::AccountStore>& store,
                                                 const svc::AccountType& accountType, const Permissions& permissions,
                                                 FCSessionDefaultAudience defaultAudience, bool isReauthorize)
{
    // A read login also asks for the basic information the store grants with it.
    const Permissions asked =
        areAllPermissionsReadPermissions(permissions) ? addBasicInfoPermission(permissions) : permissions;
    const std::optional<std::string_view> audience = accountStoreAudience(defaultAudience);
    if (!audience && isReauthorize &&
        std::any_of(asked.begin(), asked.end(), [](const std::string& p) { return p.starts_with("publish"); }))
        throw FCInvalidOperationException(kSystemAccountPublishWithoutAudienceReason);

    fnd::Value options = fnd::Value::dictionary();
    options.set(svc::ACFacebookAppIdKey, appID_);
    options.set(svc::ACFacebookPermissionsKey, fnd::Value(fnd::Value::Array(asked.begin(), asked.end())));
    if (audience)
        options.set(svc::ACFacebookAudienceKey, std::string(*audience));

    std::weak_ptr<FCSession> weak = weak_from_this();
    store->requestAccessToAccountsWithType(
        accountType, options,
        [weak, store, accountType, permissions, isReauthorize](bool granted, const std::optional<fnd::Error>& error) {
            // Any thread: only the log line here, the session on its own thread.
            if (!granted)
                logIfConfigurationMismatch(error);
            const bool isAccountMissing = error && error->code == svc::ACErrorAccountNotFound;
            fnd::RunLoop::performOnMainThread(
                [weak, store, accountType, permissions, isReauthorize, granted, error, isAccountMissing] {
                    const std::shared_ptr<FCSession> self = weak.lock();
                    if (!self)
                        return;
                    std::optional<std::string> oauthToken;
                    if (granted) {
                        const std::vector<svc::Account> accounts = store->accountsWithAccountType(accountType);
                        if (!accounts.empty() && !accounts.front().credential.oauthToken.empty())
                            oauthToken = accounts.front().credential.oauthToken;
                    }
                    self->completeSystemAccountLogin(oauthToken, error, isAccountMissing, permissions, isReauthorize);
                });
        });
}

void FCSession::completeSystemAccountLogin(const std::optional<std::string>& oauthToken,
                                           const std::optional<fnd::Error>& error, bool isAccountMissing,
                                           const Permissions& permissions, bool isReauthorize)
{
    if (isReauthorize) {
        if (oauthToken) {
            completeReauthorizeWithAccessToken(*oauthToken, fnd::Date::distantFuture(),
                                               unionOf(permissions_, permissions));
            return;
        }
        callReauthorizeHandlerAndClearState(errorLoginFailedWithReason(FCErrorReauthorizeFailedReasonUserCancelled));
        if (isAccountMissing)
            closeAndClearTokenInformation();
        return;
    }
    if (oauthToken) {
        isFacebookLoginToken_ = true;
        isOSIntegratedFacebookLoginToken_ = true;
        refreshDate_ = fnd::Date::now();
        transitionAndCallHandlerWithState(FCSessionStateOpen, std::nullopt, *oauthToken, fnd::Date::distantFuture(),
                                          true, FCSessionLoginTypeSystemAccount);
        return;
    }
    if (isAccountMissing) {
        // No account on this system: the other paths, as a login without it.
        authorizeWithPermissions(permissions, defaultDefaultAudience_, false, true, true, true, false);
        return;
    }
    transitionAndCallHandlerWithState(FCSessionStateClosedLoginFailed,
                                      errorLoginFailedWithReason(FCErrorLoginFailedReason, {}, error), std::nullopt,
                                      std::nullopt, false, FCSessionLoginTypeNone);
}

void FCSession::renewSystemAuthorization()
{
    if (!svc::classExists("ACAccountStore"))
        return;
    const std::shared_ptr<svc::AccountStore> store = svc::AccountStore::make();
    const std::optional<svc::AccountType> accountType =
        store ? store->accountTypeWithAccountTypeIdentifier(svc::ACAccountTypeIdentifierFacebook) : std::nullopt;
    if (!accountType)
        return;
    const std::vector<svc::Account> accounts = store->accountsWithAccountType(*accountType);
    if (accounts.empty())
        return;
    store->renewCredentialsForAccount(
        accounts.front(), [](svc::AccountCredentialRenewResult result, const std::optional<fnd::Error>& error) {
            if (error)
                FCLogger::singleShotLogEntry(FCLoggingBehaviorAccessTokens,
                                             "renewCredentialsForAccount result:%d, error: %@",
                                             static_cast<int>(result), error->localizedDescription());
        });
}
