#pragma once

#include "facebook/cache/FCAccessTokenSource.h"
#include "facebook/core/FCUtility.h"
#include "facebook/dialogs/FCLoginDialog.h"
#include "facebook/session/FCSessionErrors.h"
#include "facebook/session/FCSessionObservers.h"
#include "facebook/session/FCSessionTokenCachingStrategy.h"

#include "foundation/Date.h"
#include "foundation/Error.h"
#include "foundation/Thread.h"
#include "foundation/Value.h"

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

class FCRequestParameters;

namespace svc {
class AccountStore;
struct AccountType;
}  // namespace svc

// Bit 9 marks the open states, bit 8 the closed (terminal) ones.
enum FCSessionState : int {
    FCSessionStateCreated = 0,
    FCSessionStateCreatedTokenLoaded = 1,
    FCSessionStateCreatedOpening = 2,
    FCSessionStateOpen = 513,
    FCSessionStateOpenTokenExtended = 514,
    FCSessionStateClosedLoginFailed = 257,
    FCSessionStateClosed = 258,
};

// How a login may go.
enum FCSessionLoginBehavior : int {
    // The Facebook application and the browser, then the login dialog.
    FCSessionLoginBehaviorWithFallbackToWebView = 0,
    // The Facebook application and the browser only.
    FCSessionLoginBehaviorWithNoFallbackToWebView = 1,
    // The login dialog only.
    FCSessionLoginBehaviorForcingWebView = 2,
    // The system account first, then the Facebook application and the
    // browser; the login dialog only when the system has no account.
    FCSessionLoginBehaviorUseSystemAccountIfPresent = 3,
};

// Where the current token came from; stored with it in the token cache.
enum FCSessionLoginType : int {
    FCSessionLoginTypeNone = 0,
    FCSessionLoginTypeSystemAccount = 1,
    FCSessionLoginTypeFacebookApplication = 2,
    FCSessionLoginTypeBrowser = 3,
    FCSessionLoginTypeLoginDialog = 4,
};

// Who sees what the application publishes.
enum FCSessionDefaultAudience : int {
    FCSessionDefaultAudienceNone = 0,
    FCSessionDefaultAudienceJustMe = 10,
    FCSessionDefaultAudienceFriends = 20,
    FCSessionDefaultAudienceEveryone = 30,
};

// Posted with the session as object when the active session opens, closes,
// is replaced, or is set.
inline constexpr std::string_view FCSessionDidBecomeOpenActiveSessionNotification =
    "com.vorteska.fcclient:FCSessionDidBecomeOpenActiveSessionNotification";
inline constexpr std::string_view FCSessionDidBecomeClosedActiveSessionNotification =
    "com.vorteska.fcclient:FCSessionDidBecomeClosedActiveSessionNotification";
inline constexpr std::string_view FCSessionDidUnsetActiveSessionNotification =
    "com.vorteska.fcclient:FCSessionDidUnsetActiveSessionNotification";
inline constexpr std::string_view FCSessionDidSetActiveSessionNotification =
    "com.vorteska.fcclient:FCSessionDidSetActiveSessionNotification";

// The keys a change announces to the session's observers.
inline constexpr std::string_view FCSessionStatusKey = "status";
inline constexpr std::string_view FCSessionIsOpenKey = "isOpen";
inline constexpr std::string_view FCSessionAccessTokenKey = "accessToken";
inline constexpr std::string_view FCSessionExpirationDateKey = "expirationDate";

class FCSession;
using FCSessionStateHandler = std::function<void(const std::shared_ptr<FCSession>& session, FCSessionState state,
                                                 const std::optional<fnd::Error>& error)>;
using FCSessionReauthorizeResultHandler =
    std::function<void(const std::shared_ptr<FCSession>& session, const std::optional<fnd::Error>& error)>;

// The Facebook login session: the application identifier, the permissions
// asked for, the access token with its expiry, and a state machine every
// change goes through (only ten changes are allowed; a refused one is logged
// and changes nothing). A session starts Created, or CreatedTokenLoaded when
// a usable token was cached, goes through at most one login to a closed
// state and is never reopened.
//
// A session belongs to the thread that made it: opening and closing it from
// another thread is a programming error: a development build stops there,
// the shipped program logs and refuses it (FCMisuse.h). Handlers and observers run on that
// thread, inside the call that made the change.
//
// Misuse (see FCInvalidOperationException) raises; the client's entry points
// catch it.
class FCSession : public FCAccessTokenSource,
                  public FCLoginDialogDelegate,
                  public std::enable_shared_from_this<FCSession> {
public:
    using Permissions = std::vector<std::string>;

    // --- Creating (each may raise when no application identifier is known)
    static std::shared_ptr<FCSession> init();
    static std::shared_ptr<FCSession> initWithPermissions(Permissions permissions);
    // Empty values stand for "none given": the default identifier, no
    // permissions, no suffix, the shared token cache.
    static std::shared_ptr<FCSession> initWithAppID(std::string_view appID, Permissions permissions,
                                                    std::optional<std::string> urlSchemeSuffix,
                                                    std::shared_ptr<FCSessionTokenCachingStrategy> tokenCacheStrategy);
    static std::shared_ptr<FCSession> initWithAppID(std::string_view appID, Permissions permissions,
                                                    FCSessionDefaultAudience defaultAudience,
                                                    std::optional<std::string> urlSchemeSuffix,
                                                    std::shared_ptr<FCSessionTokenCachingStrategy> tokenCacheStrategy);
    ~FCSession() override;
    FCSession(const FCSession&) = delete;
    FCSession& operator=(const FCSession&) = delete;

    // --- Opening and closing
    void openWithCompletionHandler(FCSessionStateHandler handler);
    // From Created it starts a login (the session waits in CreatedOpening);
    // from CreatedTokenLoaded it opens at once. Raises in any other state.
    void openWithBehavior(FCSessionLoginBehavior behavior, FCSessionStateHandler handler);
    // CreatedOpening ends as ClosedLoginFailed, an open or loaded session as Closed.
    void close();
    // Forgets the token: the reply cache's entries of this session, the
    // cached token, then closes with `error` given to the handler.
    void closeAndClearTokenInformation(const std::optional<fnd::Error>& error = std::nullopt);

    // --- Signing in (the paths: the system account, the Facebook
    // application, the browser, the login dialog)
    // The reply of the Facebook application or the browser, through the
    // application's URL scheme. YES when it was this session's reply; one
    // that comes while no such reply is awaited is refused (any program can
    // open the scheme).
    bool handleOpenURL(std::string_view url);
    // The application became active again: a sign-in left in the browser
    // without a reply ends (the user came back without finishing it).
    void handleDidBecomeActive();
    // Adds permissions to an open session; raises on an unopened session and
    // while another reauthorisation waits.
    void reauthorizeWithPermissions(const Permissions& permissions, bool isRead, FCSessionLoginBehavior behavior,
                                    FCSessionDefaultAudience defaultAudience,
                                    FCSessionReauthorizeResultHandler handler);
    void reauthorizeWithReadPermissions(const Permissions& readPermissions, FCSessionReauthorizeResultHandler handler);
    void reauthorizeWithPublishPermissions(const Permissions& writePermissions,
                                           FCSessionDefaultAudience defaultAudience,
                                           FCSessionReauthorizeResultHandler handler);
    void reauthorizeWithPermissions(const Permissions& permissions, FCSessionLoginBehavior behavior,
                                    FCSessionReauthorizeResultHandler handler);
    // The login dialog's replies.
    void fcDialogLogin(const std::string& token, fnd::Date expirationDate) override;
    void fcDialogNotLogin(bool cancelled) override;
    // "fb<identifier><suffix>://authorize": where the browser's reply comes back.
    std::string appBaseUrl() const;

    // --- Token extension, for the request connection
    // Whether the token is due for extension; YES records the attempt, so
    // that it is answered at most once an hour.
    bool shouldExtendAccessToken();
    // Takes an extended token (empty: keep the current one) and its expiry.
    void refreshAccessToken(std::string_view token, fnd::Date expirationDate);

    // --- Reauthorisation reply
    // The reply to a pending reauthorisation, its parameters already read
    // from the callback address: without a token the reauthorisation fails
    // as cancelled; with one, the service is asked who the old and the new
    // token belong to and what the new one may do, and the reauthorisation
    // completes only when both are the same user ("WrongUser" otherwise).
    bool handleOpenURLReauthorize(const std::map<std::string, std::string, std::less<>>& parameters,
                                  const std::optional<std::string>& accessToken);
    // Takes the token of a completed reauthorisation (permissions: the new
    // ones, when known) and tells the reauthorisation handler.
    void completeReauthorizeWithAccessToken(std::string_view accessToken, fnd::Date expirationDate,
                                            const std::optional<Permissions>& permissions);

    // --- Observing: `observer` is called before and after each change of `key`.
    [[nodiscard]] FCSessionObservation addObserver(std::string_view key, FCSessionObserverList::Observer observer);

    // --- The session's fields, in their order
    // "" when unset, and "" (logged) when asked from another thread.
    std::string urlSchemeSuffix() const;
    bool isInStateTransition() const { return isInStateTransition_; }
    bool isFacebookLoginToken() const { return isFacebookLoginToken_; }
    bool isOSIntegratedFacebookLoginToken() const { return isOSIntegratedFacebookLoginToken_; }
    FCSessionLoginType loginTypeOfPendingOpenUrlCallback() const { return loginTypeOfPendingOpenUrlCallback_; }
    FCSessionDefaultAudience defaultDefaultAudience() const { return defaultDefaultAudience_; }
    const std::string& appID() const { return appID_; }
    const Permissions& permissions() const { return permissions_; }
    FCSessionLoginType loginType() const { return loginType_; }
    FCSessionState state() const { return state_; }
    // "" when there is none.
    std::string accessToken() const override { return accessToken_.value_or(""); }
    std::optional<fnd::Date> expirationDate() const { return expirationDate_; }
    const std::shared_ptr<FCSessionTokenCachingStrategy>& tokenCachingStrategy() const { return tokenCachingStrategy_; }
    std::optional<fnd::Date> refreshDate() const { return refreshDate_; }
    fnd::Date attemptedRefreshDate() const { return attemptedRefreshDate_; }
    const std::shared_ptr<FCLoginDialog>& loginDialog() const { return loginDialog_; }
    const std::shared_ptr<fnd::Thread>& affinitizedThread() const { return affinitizedThread_; }
    const FCSessionStateHandler& loginHandler() const { return loginHandler_; }
    const FCSessionReauthorizeResultHandler& reauthorizeHandler() const { return reauthorizeHandler_; }
    const Permissions& reauthorizePermissions() const { return reauthorizePermissions_; }

    bool isOpen() const { return isOpenState(state_); }
    std::string description() const;

    // --- The active session, which requests use by default
    // Makes one with init() when there is none.
    static std::shared_ptr<FCSession> activeSession();
    // Closes the one it replaces; the same session again changes nothing.
    static void setActiveSession(std::shared_ptr<FCSession> session);
    // The active session when it is open, else null; never makes one.
    static std::shared_ptr<FCSession> activeSessionIfOpen();
    // Each makes a new session with the default identifier and makes it the
    // active one, unless the login interface is not allowed and no usable
    // token is cached: then NO, and the old active session stays. The answer
    // says whether the new session is open now.
    static bool openActiveSessionWithReadPermissions(const Permissions& permissions, bool allowLoginUI,
                                                     FCSessionStateHandler handler);
    static bool openActiveSessionWithPublishPermissions(const Permissions& permissions,
                                                        FCSessionDefaultAudience defaultAudience, bool allowLoginUI,
                                                        FCSessionStateHandler handler);
    static bool openActiveSessionWithPermissions(const Permissions& permissions, bool allowLoginUI,
                                                 FCSessionStateHandler handler);
    static bool openActiveSessionWithAllowLoginUI(bool allowLoginUI);
    static bool openActiveSessionWithPermissions(const Permissions& permissions, bool allowLoginUI,
                                                 bool allowSystemAccount, bool isRead,
                                                 FCSessionDefaultAudience defaultAudience,
                                                 FCSessionStateHandler handler);

    // The identifier sessions made without one use: the one set, else the
    // setting `facebook_app_id`, read each time (FCHostSettings::appID).
    static void setDefaultAppID(std::string_view appID);
    static std::string defaultAppID();

    // --- Class operations
    // "FCSessionStateOpen" and so on; "[Unknown]" for any other value.
    static std::string sessionStateDescription(int state);
    static bool isOpenState(int state) { return (state & 512) != 0; }
    static bool isClosedState(int state) { return (state & 256) != 0; }
    // A login error: code 2 in FacebookSDKDomain with the reason, the
    // service's error code (null: none) and the error underneath.
    static fnd::Error errorLoginFailedWithReason(std::string_view reason, const fnd::Value& errorCode = {},
                                                 const std::optional<fnd::Error>& innerError = std::nullopt);
    // A permission that publishes: "publish…", "manage…", "ads_management",
    // "create_event", "rsvp_event".
    static bool isPublishPermission(std::string_view permission);
    static bool areAllPermissionsReadPermissions(const Permissions& permissions);
    // The list with "email" added unless it is there.
    static Permissions addBasicInfoPermission(const Permissions& permissions);
    // Whether every required permission is in the other list (as sets).
    static bool areRequiredPermissions(const Permissions& requiredPermissions, const Permissions& aSubsetOfPermissions);
    // Raises for publish permissions without an audience and for publish
    // permissions in a read request, when the system account may be used.
    static void validateRequestForPermissions(const Permissions& permissions, FCSessionDefaultAudience defaultAudience,
                                              bool allowSystemAccount, bool isRead);
    // Logs a read permission in a publish request or the other way round;
    // whether it found one.
    static bool logIfFoundUnexpectedPermissions(const Permissions& permissions, bool isRead);
    // Deletes the cookies the shared store holds for the login host (http):
    // a new sign-in must not pick up the last user's.
    static void deleteFacebookCookies();
    // Now plus "expires_in" seconds; missing, unreadable or 0 is the distant future.
    static fnd::Date expirationDateFromExpirationTimeString(const std::optional<std::string>& expiresIn);
    // Asks the system account store to renew the Facebook account's
    // credentials (nothing where there is no store).
    static void renewSystemAuthorization();

    // --- Tests
    // No active session, no default identifier.
    static void resetForTesting();
    // A change as the login paths make one: the state machine's checks,
    // then the login handler.
    void changeStateForTesting(FCSessionState state, const std::optional<fnd::Error>& error = std::nullopt,
                               const std::optional<std::string>& token = std::nullopt,
                               const std::optional<fnd::Date>& expirationDate = std::nullopt, bool shouldCache = false,
                               FCSessionLoginType loginType = FCSessionLoginTypeNone);
    // A reauthorisation waiting for its answer.
    void setPendingReauthorizationForTesting(Permissions permissions, FCSessionReauthorizeResultHandler handler);

private:
    struct PrivateTag {};

public:
    FCSession(PrivateTag, std::string appID, Permissions permissions, FCSessionDefaultAudience defaultAudience,
              std::optional<std::string> urlSchemeSuffix,
              std::shared_ptr<FCSessionTokenCachingStrategy> tokenCachingStrategy);

private:
    // The class-wide active session (main thread only, like every session).
    static std::shared_ptr<FCSession>& activeSessionSlot();
    void loadCachedToken();
    bool transitionToState(FCSessionState state, const std::optional<std::string>& token,
                           const std::optional<fnd::Date>& expirationDate, bool shouldCache,
                           FCSessionLoginType loginType);
    void cacheToken();
    void transitionAndCallHandlerWithState(FCSessionState state, const std::optional<fnd::Error>& error,
                                           const std::optional<std::string>& token,
                                           const std::optional<fnd::Date>& expirationDate, bool shouldCache,
                                           FCSessionLoginType loginType);
    void callReauthorizeHandlerAndClearState(const std::optional<fnd::Error>& error);
    // The login by the paths `behavior` allows.
    void authorizeWithPermissions(const Permissions& permissions, FCSessionLoginBehavior behavior,
                                  FCSessionDefaultAudience defaultAudience, bool isReauthorize);
    void authorizeWithPermissions(const Permissions& permissions, FCSessionDefaultAudience defaultAudience,
                                  bool integratedAuth, bool FCAppAuth, bool safariAuth, bool fallback,
                                  bool isReauthorize);
    // Opens the Facebook application, else the browser; whether one opened.
    bool openLoginURL(const FCRequestParameters& params, bool FCAppAuth, bool safariAuth);
    void showLoginDialog(const FCRequestParameters& params);
    void authorizeUsingSystemAccountStore(const std::shared_ptr<svc::AccountStore>& store,
                                          const svc::AccountType& accountType, const Permissions& permissions,
                                          FCSessionDefaultAudience defaultAudience, bool isReauthorize);
    // The store's answer, on the session's thread.
    void completeSystemAccountLogin(const std::optional<std::string>& oauthToken,
                                    const std::optional<fnd::Error>& error, bool isAccountMissing,
                                    const Permissions& permissions, bool isReauthorize);
    void handleOpenURLLogin(const FCUtility::QueryDictionary& parameters, const std::optional<std::string>& accessToken,
                            FCSessionLoginType loginType);
    // The expiry a login or reauthorisation reply gives its token, from its "expires_in".
    static fnd::Date expirationDateOfReply(const FCUtility::QueryDictionary& parameters);
    // Takes the login dialog off the screen, without telling the session.
    void dropLoginDialog();
    // Whether the caller is on the session's thread; reports the misuse
    // (FCMisuse.h) when not.
    bool checkThreadAffinity() const;

    std::optional<std::string> urlSchemeSuffix_;
    bool isInStateTransition_ = false;
    bool isFacebookLoginToken_ = false;
    bool isOSIntegratedFacebookLoginToken_ = false;
    FCSessionLoginType loginTypeOfPendingOpenUrlCallback_ = FCSessionLoginTypeNone;
    FCSessionDefaultAudience defaultDefaultAudience_ = FCSessionDefaultAudienceNone;
    std::string appID_;
    Permissions permissions_;
    FCSessionLoginType loginType_ = FCSessionLoginTypeNone;
    FCSessionState state_ = FCSessionStateCreated;
    std::optional<std::string> accessToken_;
    std::optional<fnd::Date> expirationDate_;
    std::shared_ptr<FCSessionTokenCachingStrategy> tokenCachingStrategy_;
    std::optional<fnd::Date> refreshDate_;
    fnd::Date attemptedRefreshDate_ = fnd::Date::distantPast();
    std::shared_ptr<FCLoginDialog> loginDialog_;
    std::shared_ptr<fnd::Thread> affinitizedThread_;
    FCSessionStateHandler loginHandler_;
    FCSessionReauthorizeResultHandler reauthorizeHandler_;
    Permissions reauthorizePermissions_;

    std::shared_ptr<FCSessionObserverList> observers_ = std::make_shared<FCSessionObserverList>();
};
