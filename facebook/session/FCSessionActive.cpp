#include "facebook/session/FCSession.h"

#include "facebook/core/FCHostSettings.h"

#include "foundation/NotificationCenter.h"

namespace {

std::string& storedDefaultAppID()
{
    static std::string appID;
    return appID;
}

void postSessionNotification(std::string_view name, const FCSession& session)
{
    fnd::NotificationCenter::defaultCenter().post(std::string(name), static_cast<const void*>(&session));
}

}  // namespace

std::shared_ptr<FCSession>& FCSession::activeSessionSlot()
{
    static std::shared_ptr<FCSession> active;
    return active;
}

std::shared_ptr<FCSession> FCSession::activeSession()
{
    if (!activeSessionSlot())
        setActiveSession(init());
    return activeSessionSlot();
}

void FCSession::setActiveSession(std::shared_ptr<FCSession> session)
{
    std::shared_ptr<FCSession>& active = activeSessionSlot();
    if (active == session)
        return;
    // Closed while still the active one, so that its closing is announced.
    const std::shared_ptr<FCSession> old = active;
    if (old)
        old->close();
    active = session;
    if (old)
        postSessionNotification(FCSessionDidUnsetActiveSessionNotification, *old);
    if (session) {
        postSessionNotification(FCSessionDidSetActiveSessionNotification, *session);
        if (session->isOpen())
            postSessionNotification(FCSessionDidBecomeOpenActiveSessionNotification, *session);
    }
}

std::shared_ptr<FCSession> FCSession::activeSessionIfOpen()
{
    const std::shared_ptr<FCSession>& active = activeSessionSlot();
    return active && active->isOpen() ? active : nullptr;
}

bool FCSession::openActiveSessionWithReadPermissions(const Permissions& permissions, bool allowLoginUI,
                                                     FCSessionStateHandler handler)
{
    return openActiveSessionWithPermissions(permissions, allowLoginUI, true, true, FCSessionDefaultAudienceNone,
                                            std::move(handler));
}

bool FCSession::openActiveSessionWithPublishPermissions(const Permissions& permissions,
                                                        FCSessionDefaultAudience defaultAudience, bool allowLoginUI,
                                                        FCSessionStateHandler handler)
{
    return openActiveSessionWithPermissions(permissions, allowLoginUI, true, false, defaultAudience,
                                            std::move(handler));
}

bool FCSession::openActiveSessionWithPermissions(const Permissions& permissions, bool allowLoginUI,
                                                 FCSessionStateHandler handler)
{
    return openActiveSessionWithPermissions(permissions, allowLoginUI, false, false, FCSessionDefaultAudienceNone,
                                            std::move(handler));
}

bool FCSession::openActiveSessionWithAllowLoginUI(bool allowLoginUI)
{
    return openActiveSessionWithPermissions({}, allowLoginUI, true, true, FCSessionDefaultAudienceNone, nullptr);
}

bool FCSession::openActiveSessionWithPermissions(const Permissions& permissions, bool allowLoginUI,
                                                 bool allowSystemAccount, bool isRead,
                                                 FCSessionDefaultAudience defaultAudience,
                                                 FCSessionStateHandler handler)
{
    validateRequestForPermissions(permissions, defaultAudience, allowSystemAccount, isRead);
    const std::shared_ptr<FCSession> session = initWithAppID({}, permissions, defaultAudience, std::nullopt, nullptr);
    // Without the login interface only a cached token can open it.
    if (!allowLoginUI && session->state() != FCSessionStateCreatedTokenLoaded)
        return false;
    setActiveSession(session);
    session->openWithBehavior(allowSystemAccount ? FCSessionLoginBehaviorUseSystemAccountIfPresent
                                                 : FCSessionLoginBehaviorWithFallbackToWebView,
                              std::move(handler));
    return session->isOpen();
}

void FCSession::setDefaultAppID(std::string_view appID) { storedDefaultAppID() = appID; }

std::string FCSession::defaultAppID()
{
    const std::string& appID = storedDefaultAppID();
    return appID.empty() ? FCHostSettings::appID().value_or("") : appID;
}

void FCSession::resetForTesting()
{
    activeSessionSlot().reset();
    storedDefaultAppID().clear();
}
