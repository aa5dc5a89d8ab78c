#include "facebook/session/FCSession.h"

#include "facebook/cache/FCDataDiskCache.h"
#include "facebook/core/FCErrorDomain.h"
#include "facebook/core/FCHostSettings.h"
#include "facebook/core/FCLogger.h"
#include "facebook/core/FCMisuse.h"
#include "facebook/core/FCSettings.h"

#include "foundation/NotificationCenter.h"
#include "foundation/Settings.h"
#include "foundation/StringFormat.h"

#include <utility>

namespace {

constexpr double kTokenExtendRetrySeconds = 3600;
constexpr double kTokenExtendThresholdSeconds = 86400;

// Names the setting and its file, where the user can put it right.
std::string noAppIDReason()
{
    return "FCSession: No AppID provided; either pass an AppID to init, or set " +
        std::string(FCHostSettings::kAppIDKey) + " (the application's 12-digit identifier) in the settings file " +
        fnd::Settings::filePath();
}
constexpr const char* kChangeInFlightReason =
    "FCSession: An attempt to change an FCSession object was made while a change was in flight; this is most likely "
    "due to a KVO observer calling a method on FCSession while handling a NSKeyValueObservingOptionPrior "
    "notification";
constexpr const char* kAlreadyOpenedReason =
    "FCSession: an attempt was made to open an already opened or closed session";
constexpr const char* kWrongThreadMessage = "FCSession: should only be used from a single thread";

bool isAllowedSessionTransition(FCSessionState from, FCSessionState to)
{
    switch (from) {
    case FCSessionStateCreated: return to == FCSessionStateCreatedTokenLoaded || to == FCSessionStateCreatedOpening;
    case FCSessionStateCreatedTokenLoaded: return to == FCSessionStateOpen || to == FCSessionStateClosed;
    case FCSessionStateCreatedOpening: return to == FCSessionStateOpen || to == FCSessionStateClosedLoginFailed;
    case FCSessionStateOpen:
    case FCSessionStateOpenTokenExtended: return to == FCSessionStateOpenTokenExtended || to == FCSessionStateClosed;
    case FCSessionStateClosedLoginFailed:
    case FCSessionStateClosed: return false;
    }
    return false;
}

// The cached information is outside input: a value of the wrong type counts
// as absent.
std::optional<FCSession::Permissions> cachedStringArray(const fnd::Value& value)
{
    if (!value.isArray())
        return std::nullopt;
    FCSession::Permissions strings;
    for (const fnd::Value& element : value.arrayValue()) {
        if (!element.isString())
            return std::nullopt;
        strings.push_back(element.string());
    }
    return strings;
}

FCSessionLoginType cachedLoginType(const fnd::Value& value)
{
    if (!value.isInteger() || value.integerValue() < FCSessionLoginTypeNone ||
        value.integerValue() > FCSessionLoginTypeLoginDialog)
        return FCSessionLoginTypeNone;
    return static_cast<FCSessionLoginType>(value.integerValue());
}

std::string optionalDateDescription(const std::optional<fnd::Date>& date)
{
    return date ? fnd::Value(*date).description() : std::string("(null)");
}

fnd::Value permissionsValue(const FCSession::Permissions& permissions)
{
    fnd::Value::Array array(permissions.begin(), permissions.end());
    return fnd::Value(std::move(array));
}

}  // namespace

std::shared_ptr<FCSession> FCSession::init() { return initWithPermissions({}); }

std::shared_ptr<FCSession> FCSession::initWithPermissions(Permissions permissions)
{
    return initWithAppID({}, std::move(permissions), std::nullopt, nullptr);
}

std::shared_ptr<FCSession> FCSession::initWithAppID(std::string_view appID, Permissions permissions,
                                                    std::optional<std::string> urlSchemeSuffix,
                                                    std::shared_ptr<FCSessionTokenCachingStrategy> tokenCacheStrategy)
{
    return initWithAppID(appID, std::move(permissions), FCSessionDefaultAudienceNone, std::move(urlSchemeSuffix),
                         std::move(tokenCacheStrategy));
}

std::shared_ptr<FCSession> FCSession::initWithAppID(std::string_view appID, Permissions permissions,
                                                    FCSessionDefaultAudience defaultAudience,
                                                    std::optional<std::string> urlSchemeSuffix,
                                                    std::shared_ptr<FCSessionTokenCachingStrategy> tokenCacheStrategy)
{
    std::string identifier = appID.empty() ? defaultAppID() : std::string(appID);
    if (identifier.empty())
        throw FCInvalidOperationException(noAppIDReason());
    if (!tokenCacheStrategy)
        tokenCacheStrategy = FCSessionTokenCachingStrategy::defaultInstance();
    auto session =
        std::make_shared<FCSession>(PrivateTag{}, std::move(identifier), std::move(permissions), defaultAudience,
                                    std::move(urlSchemeSuffix), std::move(tokenCacheStrategy));
    session->loadCachedToken();
    FCSettings::autoPublishInstall(session->appID_);
    return session;
}

FCSession::FCSession(PrivateTag, std::string appID, Permissions permissions, FCSessionDefaultAudience defaultAudience,
                     std::optional<std::string> urlSchemeSuffix,
                     std::shared_ptr<FCSessionTokenCachingStrategy> tokenCachingStrategy)
    : urlSchemeSuffix_(std::move(urlSchemeSuffix)), defaultDefaultAudience_(defaultAudience), appID_(std::move(appID)),
      permissions_(std::move(permissions)), tokenCachingStrategy_(std::move(tokenCachingStrategy)),
      affinitizedThread_(fnd::Thread::current())
{
    FCLogger::registerCurrentTime(FCLoggingBehaviorPerformanceCharacteristics, FCLogTag(this));
}

FCSession::~FCSession() = default;

void FCSession::loadCachedToken()
{
    const fnd::Value cached = tokenCachingStrategy_->fetchTokenInformation();
    // Information that is not a token at all is left for whoever wrote it.
    if (!FCSessionTokenCachingStrategy::isValidTokenInformation(cached))
        return;
    const std::optional<Permissions> cachedPermissions = cachedStringArray(cached[FCTokenInformationPermissionsKey]);
    const fnd::Date expirationDate = cached[FCTokenInformationExpirationDateKey].date();
    if (!areRequiredPermissions(permissions_, cachedPermissions.value_or(Permissions{})) ||
        !(expirationDate > fnd::Date::now())) {
        tokenCachingStrategy_->clearToken();
        return;
    }
    if (cachedPermissions)
        permissions_ = *cachedPermissions;
    if (const fnd::Value& refreshed = cached[FCTokenInformationRefreshDateKey]; refreshed.isDate())
        refreshDate_ = refreshed.date();
    const fnd::Value& facebookLogin = cached[FCTokenInformationIsFacebookLoginKey];
    isFacebookLoginToken_ = facebookLogin.isBool() && facebookLogin.boolValue();
    const FCSessionLoginType loginType = cachedLoginType(cached[FCTokenInformationLoginTypeLoginKey]);
    isOSIntegratedFacebookLoginToken_ = loginType == FCSessionLoginTypeSystemAccount;
    transitionToState(FCSessionStateCreatedTokenLoaded, cached[FCTokenInformationTokenKey].string(), expirationDate,
                      false, loginType);
}

bool FCSession::transitionToState(FCSessionState state, const std::optional<std::string>& token,
                                  const std::optional<fnd::Date>& expirationDate, bool shouldCache,
                                  FCSessionLoginType loginType)
{
    const FCSessionState statePrior = state_;
    if (!isAllowedSessionTransition(statePrior, state)) {
        FCLogger::singleShotLogEntry(FCLoggingBehaviorSessionStateTransitions,
                                     "FCSession **INVALID** transition from %@ to %@",
                                     sessionStateDescription(statePrior), sessionStateDescription(state));
        return false;
    }
    // Checked before anything changes, so that a refused nested change
    // leaves the session as it was.
    if (isInStateTransition_)
        throw FCInvalidOperationException(kChangeInFlightReason);
    if ((state == FCSessionStateCreatedTokenLoaded || state == FCSessionStateOpen) &&
        loginType != FCSessionLoginTypeNone)
        loginType_ = loginType;

    const std::string from = sessionStateDescription(statePrior);
    const std::string to = sessionStateDescription(state);
    FCLogger::singleShotLogEntry(FCLoggingBehaviorSessionStateTransitions, "FCSession transition from %@ to %@ ", from,
                                 to);
    FCLogger::singleShotLogEntry(FCLoggingBehaviorPerformanceCharacteristics, FCLogTag(this),
                                 "FCSession transition from %@ to %@ ", from, to);
    FCLogger::registerCurrentTime(FCLoggingBehaviorPerformanceCharacteristics, FCLogTag(this));

    const bool replacesToken = token.has_value() && expirationDate.has_value();
    const bool changesOpenness = isOpenState(statePrior) != isOpenState(state);
    // Leaving the open states forgets the token (a cleared token is a changed one too).
    const bool clearsToken = !replacesToken && isOpenState(statePrior) && !isOpenState(state);
    const bool changesToken = replacesToken || clearsToken;

    {
        // Cleared on every way out, also when an observer raises, so that
        // one bad observer does not refuse every later change.
        isInStateTransition_ = true;
        struct ClearOnExit {
            bool& mark;
            ~ClearOnExit() { mark = false; }
        } clearOnExit{isInStateTransition_};

        std::vector<std::string_view> keys{FCSessionStatusKey};
        if (changesOpenness)
            keys.push_back(FCSessionIsOpenKey);
        if (changesToken) {
            keys.push_back(FCSessionAccessTokenKey);
            keys.push_back(FCSessionExpirationDateKey);
        }
        for (std::string_view key : keys)
            observers_->announce(key, true);
        if (replacesToken) {
            accessToken_ = token;
            expirationDate_ = expirationDate;
        } else if (clearsToken) {
            accessToken_.reset();
            expirationDate_.reset();
        }
        state_ = state;
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            observers_->announce(*key, false);
    }

    if (replacesToken && shouldCache)
        cacheToken();
    if (changesOpenness && activeSessionSlot().get() == this)
        fnd::NotificationCenter::defaultCenter().post(
            std::string(isOpen() ? FCSessionDidBecomeOpenActiveSessionNotification
                                 : FCSessionDidBecomeClosedActiveSessionNotification),
            static_cast<const void*>(this));
    return true;
}

void FCSession::cacheToken()
{
    fnd::Value::Dictionary information;
    information[std::string(FCTokenInformationTokenKey)] = accessToken_.value_or("");
    information[std::string(FCTokenInformationExpirationDateKey)] = expirationDate_.value_or(fnd::Date());
    if (refreshDate_)
        information[std::string(FCTokenInformationRefreshDateKey)] = *refreshDate_;
    if (isFacebookLoginToken_)
        information[std::string(FCTokenInformationIsFacebookLoginKey)] = true;
    information[std::string(FCTokenInformationLoginTypeLoginKey)] = static_cast<int>(loginType_);
    information[std::string(FCTokenInformationPermissionsKey)] = permissionsValue(permissions_);
    tokenCachingStrategy_->cacheTokenInformation(information);
}

void FCSession::transitionAndCallHandlerWithState(FCSessionState state, const std::optional<fnd::Error>& error,
                                                  const std::optional<std::string>& token,
                                                  const std::optional<fnd::Date>& expirationDate, bool shouldCache,
                                                  FCSessionLoginType loginType)
{
    // Held for the call: the handler may drop the session's last reference
    // or give it a new handler.
    const std::shared_ptr<FCSession> self = shared_from_this();
    const FCSessionStateHandler handler = loginHandler_;
    const bool changed = transitionToState(state, token, expirationDate, shouldCache, loginType);
    if (changed && isClosedState(state_)) {
        loginHandler_ = nullptr;
        // A dialog of a closed session would sign in nobody.
        dropLoginDialog();
        callReauthorizeHandlerAndClearState(errorLoginFailedWithReason(FCErrorReauthorizeFailedReasonSessionClosed));
    }
    if (handler)
        handler(self, state_, changed ? error : std::nullopt);
}

void FCSession::callReauthorizeHandlerAndClearState(const std::optional<fnd::Error>& error)
{
    const FCSessionReauthorizeResultHandler handler = std::exchange(reauthorizeHandler_, nullptr);
    reauthorizePermissions_.clear();
    if (handler)
        handler(shared_from_this(), error);
}

void FCSession::openWithCompletionHandler(FCSessionStateHandler handler)
{
    openWithBehavior(FCSessionLoginBehaviorWithFallbackToWebView, std::move(handler));
}

void FCSession::openWithBehavior(FCSessionLoginBehavior behavior, FCSessionStateHandler handler)
{
    if (!checkThreadAffinity())
        return;
    if (state_ != FCSessionStateCreated && state_ != FCSessionStateCreatedTokenLoaded)
        throw FCInvalidOperationException(kAlreadyOpenedReason);
    loginHandler_ = std::move(handler);
    if (state_ == FCSessionStateCreatedTokenLoaded) {
        transitionAndCallHandlerWithState(FCSessionStateOpen, std::nullopt, std::nullopt, std::nullopt, false,
                                          FCSessionLoginTypeNone);
        return;
    }
    transitionToState(FCSessionStateCreatedOpening, std::nullopt, std::nullopt, false, FCSessionLoginTypeNone);
    authorizeWithPermissions(permissions_, behavior, defaultDefaultAudience_, false);
}

void FCSession::close()
{
    if (!checkThreadAffinity())
        return;
    transitionAndCallHandlerWithState(state_ == FCSessionStateCreatedOpening ? FCSessionStateClosedLoginFailed
                                                                             : FCSessionStateClosed,
                                      std::nullopt, std::nullopt, std::nullopt, false, FCSessionLoginTypeNone);
}

void FCSession::closeAndClearTokenInformation(const std::optional<fnd::Error>& error)
{
    if (!checkThreadAffinity())
        return;
    // While the token is still known: the cached replies that carry it go too.
    FCDataDiskCache::sharedCache()->removeDataForSession(this);
    tokenCachingStrategy_->clearToken();
    if (!isClosedState(state_))
        transitionAndCallHandlerWithState(FCSessionStateClosed, error, std::nullopt, std::nullopt, false,
                                          FCSessionLoginTypeNone);
}

bool FCSession::shouldExtendAccessToken()
{
    const fnd::Date now = fnd::Date::now();
    // A token with no known refresh date is not known to be old, so it is not due.
    const bool due = isOpen() && isFacebookLoginToken_ && refreshDate_ &&
        now.timeIntervalSince(attemptedRefreshDate_) > kTokenExtendRetrySeconds &&
        now.timeIntervalSince(*refreshDate_) > kTokenExtendThresholdSeconds;
    if (due)
        attemptedRefreshDate_ = now;
    return due;
}

void FCSession::refreshAccessToken(std::string_view token, fnd::Date expirationDate)
{
    refreshDate_ = fnd::Date::now();
    const std::optional<std::string> newToken = token.empty() ? accessToken_ : std::string(token);
    transitionAndCallHandlerWithState(FCSessionStateOpenTokenExtended, std::nullopt, newToken, expirationDate, true,
                                      FCSessionLoginTypeNone);
}

FCSessionObservation FCSession::addObserver(std::string_view key, FCSessionObserverList::Observer observer)
{
    return observers_->add(std::string(key), std::move(observer));
}

std::string FCSession::urlSchemeSuffix() const
{
    if (!checkThreadAffinity())
        return {};
    return urlSchemeSuffix_.value_or("");
}

bool FCSession::checkThreadAffinity() const
{
    if (fnd::Thread::current() == affinitizedThread_)
        return true;
    reportFCMisuse(kWrongThreadMessage);
    return false;
}

std::string FCSession::description() const
{
    return fnd::format(
        "<%@: %p, state: %@, loginHandler: %p, appID: %@, urlSchemeSuffix: %@, "
        "tokenCachingStrategy:%@, expirationDate: %@, refreshDate: %@, attemptedRefreshDate: %@, "
        "permissions:%@>",
        "FCSession", static_cast<const void*>(this), sessionStateDescription(state_),
        loginHandler_ ? static_cast<const void*>(&loginHandler_) : nullptr, appID_, urlSchemeSuffix_.value_or(""),
        fnd::format("<FCSessionTokenCachingStrategy: %p>", static_cast<const void*>(tokenCachingStrategy_.get())),
        optionalDateDescription(expirationDate_), optionalDateDescription(refreshDate_),
        fnd::Value(attemptedRefreshDate_).description(), permissionsValue(permissions_));
}

std::string FCSession::sessionStateDescription(int state)
{
    switch (state) {
    case FCSessionStateCreated: return "FCSessionStateCreated";
    case FCSessionStateCreatedTokenLoaded: return "FCSessionStateCreatedTokenLoaded";
    case FCSessionStateCreatedOpening: return "FCSessionStateCreatedOpening";
    case FCSessionStateOpen: return "FCSessionStateOpen";
    case FCSessionStateOpenTokenExtended: return "FCSessionStateOpenTokenExtended";
    case FCSessionStateClosedLoginFailed: return "FCSessionStateClosedLoginFailed";
    case FCSessionStateClosed: return "FCSessionStateClosed";
    }
    return "[Unknown]";
}

fnd::Error FCSession::errorLoginFailedWithReason(std::string_view reason, const fnd::Value& errorCode,
                                                 const std::optional<fnd::Error>& innerError)
{
    fnd::Value userInfo = fnd::Value::dictionary();
    if (!reason.empty())
        userInfo.set(FCErrorLoginFailedReason, reason);
    if (!errorCode.isNull())
        userInfo.set(FCErrorLoginFailedOriginalErrorCode, errorCode);
    if (innerError)
        userInfo.set(
            FCErrorInnerErrorKey,
            fnd::Value::dictionary(
                {{"domain", innerError->domain}, {"code", innerError->code}, {"userInfo", innerError->userInfo}}));
    return fnd::Error{std::string(FacebookSDKDomain), FCErrorLoginFailedOrCancelled, std::move(userInfo)};
}

void FCSession::changeStateForTesting(FCSessionState state, const std::optional<fnd::Error>& error,
                                      const std::optional<std::string>& token,
                                      const std::optional<fnd::Date>& expirationDate, bool shouldCache,
                                      FCSessionLoginType loginType)
{
    transitionAndCallHandlerWithState(state, error, token, expirationDate, shouldCache, loginType);
}

void FCSession::setPendingReauthorizationForTesting(Permissions permissions, FCSessionReauthorizeResultHandler handler)
{
    reauthorizePermissions_ = std::move(permissions);
    reauthorizeHandler_ = std::move(handler);
}
