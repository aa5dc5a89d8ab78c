// Checking a reauthorisation's new token before taking it: it must belong to
// the user of the old one, or the application would act for someone else
// under the old user's session.

#include "facebook/core/FCGraphObject.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/FCSession.h"

namespace {

// What the three answers of the check leave behind.
struct ReauthorizeCheck {
    int remaining = 3;
    std::vector<std::string> userIDs;
    std::optional<fnd::Value> permissionsData;
};

}  // namespace

bool FCSession::handleOpenURLReauthorize(const std::map<std::string, std::string, std::less<>>& parameters,
                                         const std::optional<std::string>& accessToken)
{
    if (!accessToken || accessToken->empty()) {
        callReauthorizeHandlerAndClearState(errorLoginFailedWithReason(FCErrorReauthorizeFailedReasonUserCancelled));
        return true;
    }
    const std::string token = *accessToken;
    const fnd::Date expirationDate = expirationDateOfReply(parameters);
    auto check = std::make_shared<ReauthorizeCheck>();
    std::weak_ptr<FCSession> weakSelf = weak_from_this();
    auto step = [check, weakSelf, token, expirationDate](
                    FCRequestConnection&, const std::optional<FCGraphValue>& result, const std::optional<fnd::Error>&) {
        const FCGraphObject* reply = result ? result->graphObject() : nullptr;
        if (reply) {
            if (std::optional<FCGraphObjectArray> data = reply->arrayForKey("data"))
                check->permissionsData = data->value();
            else if (std::optional<std::string> id = reply->stringForKey("id"); id && check->userIDs.size() < 2)
                check->userIDs.push_back(*id);
        }
        if (--check->remaining > 0)
            return;
        auto self = weakSelf.lock();
        if (!self)
            return;
        // An answer that failed leaves an id missing, which is no match either.
        if (check->userIDs.size() != 2 || check->userIDs[0] != check->userIDs[1]) {
            self->callReauthorizeHandlerAndClearState(
                errorLoginFailedWithReason(FCErrorReauthorizeFailedReasonWrongUser));
            return;
        }
        std::optional<Permissions> permissions;
        if (check->permissionsData && (*check->permissionsData)[0].isDictionary()) {
            permissions.emplace();
            for (const auto& [name, value] : (*check->permissionsData)[0].dictionaryValue())
                permissions->push_back(name);
        }
        self->completeReauthorizeWithAccessToken(token, expirationDate, permissions);
    };

    auto connection = FCRequestConnection::init();
    connection->addRequest(FCRequest::initWithSession(shared_from_this(), "me"), step);
    connection->addRequest(FCRequest::initWithSession(nullptr, "me", {{"access_token", token}}, ""), step);
    connection->addRequest(FCRequest::initWithSession(shared_from_this(), "me/permissions"), step);
    connection->start();
    return true;
}

void FCSession::completeReauthorizeWithAccessToken(std::string_view accessToken, fnd::Date expirationDate,
                                                   const std::optional<Permissions>& permissions)
{
    refreshDate_ = fnd::Date::now();
    if (permissions)
        permissions_ = *permissions;
    transitionAndCallHandlerWithState(FCSessionStateOpenTokenExtended, std::nullopt, std::string(accessToken),
                                      expirationDate, true, FCSessionLoginTypeNone);
    callReauthorizeHandlerAndClearState(std::nullopt);
}
