#include "facebook/session/FCSession.h"

#include "foundation/Log.h"

#include <algorithm>
#include <set>

namespace {

constexpr const char* kPublishWithoutAudienceReason =
    "FCSession: Publish permissions were requested without specifying an audience; use "
    "FCSessionDefaultAudienceJustMe, FCSessionDefaultAudienceFriends, or FCSessionDefaultAudienceEveryone";
constexpr const char* kPublishInReadRequestReason =
    "FCSession: Publish or manage permissions are not permited to to be requested with read permissions.";
constexpr const char* kUnexpectedReadPermissions =
    "FCSession: a permission request for publish or manage permissions contains unexpected read permissions";
constexpr const char* kUnexpectedPublishPermissions =
    "FCSession: a permission request for read permissions contains unexpected publish or manage permissions";

bool isAudienceGiven(FCSessionDefaultAudience audience)
{
    return audience == FCSessionDefaultAudienceJustMe || audience == FCSessionDefaultAudienceFriends ||
        audience == FCSessionDefaultAudienceEveryone;
}

}  // namespace

bool FCSession::isPublishPermission(std::string_view permission)
{
    return permission.starts_with("publish") || permission.starts_with("manage") || permission == "ads_management" ||
        permission == "create_event" || permission == "rsvp_event";
}

bool FCSession::areAllPermissionsReadPermissions(const Permissions& permissions)
{
    return std::none_of(permissions.begin(), permissions.end(),
                        [](const std::string& permission) { return isPublishPermission(permission); });
}

FCSession::Permissions FCSession::addBasicInfoPermission(const Permissions& permissions)
{
    Permissions withEmail = permissions;
    if (std::find(withEmail.begin(), withEmail.end(), "email") == withEmail.end())
        withEmail.emplace_back("email");
    return withEmail;
}

bool FCSession::areRequiredPermissions(const Permissions& requiredPermissions, const Permissions& aSubsetOfPermissions)
{
    const std::set<std::string> held(aSubsetOfPermissions.begin(), aSubsetOfPermissions.end());
    return std::all_of(requiredPermissions.begin(), requiredPermissions.end(),
                       [&held](const std::string& permission) { return held.contains(permission); });
}

void FCSession::validateRequestForPermissions(const Permissions& permissions, FCSessionDefaultAudience defaultAudience,
                                              bool allowSystemAccount, bool isRead)
{
    // The system account asks for read and publish permissions apart, and
    // for publish ones only with an audience; the other paths take any list.
    if (permissions.empty() || !allowSystemAccount)
        return;
    if (!isRead && !isAudienceGiven(defaultAudience))
        throw FCInvalidOperationException(kPublishWithoutAudienceReason);
    if (logIfFoundUnexpectedPermissions(permissions, isRead) && isRead)
        throw FCInvalidOperationException(kPublishInReadRequestReason);
}

bool FCSession::logIfFoundUnexpectedPermissions(const Permissions& permissions, bool isRead)
{
    const bool found = std::any_of(permissions.begin(), permissions.end(), [isRead](const std::string& permission) {
        return isPublishPermission(permission) == isRead;
    });
    if (found)
        fnd::log(std::string("FCConditionalLog: ") +
                 (isRead ? kUnexpectedPublishPermissions : kUnexpectedReadPermissions));
    return found;
}
