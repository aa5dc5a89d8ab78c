// Adding permissions to an open FCSession.

#include "facebook/session/FCSession.h"

#include "foundation/Date.h"

namespace {

constexpr const char* kUnopenedSessionReason =
    "FCSession: an attempt was made reauthorize permissions on an unopened session";
constexpr const char* kReauthorizePendingReason =
    "FCSession: It is not valid to reauthorize while a previous reauthorize call has not yet completed.";

}  // namespace

void FCSession::reauthorizeWithReadPermissions(const Permissions& readPermissions,
                                               FCSessionReauthorizeResultHandler handler)
{
    reauthorizeWithPermissions(readPermissions, true, FCSessionLoginBehaviorUseSystemAccountIfPresent,
                               FCSessionDefaultAudienceNone, std::move(handler));
}

void FCSession::reauthorizeWithPublishPermissions(const Permissions& writePermissions,
                                                  FCSessionDefaultAudience defaultAudience,
                                                  FCSessionReauthorizeResultHandler handler)
{
    reauthorizeWithPermissions(writePermissions, false, FCSessionLoginBehaviorUseSystemAccountIfPresent,
                               defaultAudience, std::move(handler));
}

void FCSession::reauthorizeWithPermissions(const Permissions& permissions, FCSessionLoginBehavior behavior,
                                           FCSessionReauthorizeResultHandler handler)
{
    reauthorizeWithPermissions(permissions, false, behavior, FCSessionDefaultAudienceNone, std::move(handler));
}

void FCSession::reauthorizeWithPermissions(const Permissions& permissions, bool isRead, FCSessionLoginBehavior behavior,
                                           FCSessionDefaultAudience defaultAudience,
                                           FCSessionReauthorizeResultHandler handler)
{
    if (!checkThreadAffinity())
        return;
    if (!isOpen())
        throw FCInvalidOperationException(kUnopenedSessionReason);
    if (reauthorizeHandler_)
        throw FCInvalidOperationException(kReauthorizePendingReason);
    validateRequestForPermissions(permissions, defaultAudience,
                                  behavior == FCSessionLoginBehaviorUseSystemAccountIfPresent, isRead);
    reauthorizePermissions_ = permissions;
    reauthorizeHandler_ = std::move(handler);
    try {
        authorizeWithPermissions(permissions, behavior, defaultAudience, true);
    } catch (const FCInvalidOperationException&) {
        // A refused request leaves nothing pending, or every later one would be refused too.
        reauthorizeHandler_ = nullptr;
        reauthorizePermissions_.clear();
        throw;
    }
}
