// The requests the application makes, and starting one on a connection of
// its own.

#include "facebook/core/FCUtility.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/FCSession.h"

#include "foundation/StringFormat.h"

std::shared_ptr<FCRequest> FCRequest::requestForMe() { return initWithSession(FCSession::activeSessionIfOpen(), "me"); }

std::shared_ptr<FCRequest> FCRequest::requestForMyFriends()
{
    return initWithSession(FCSession::activeSessionIfOpen(), "me/friends",
                           {{"fields", std::string("id,name,username,first_name,last_name")}}, "");
}

std::shared_ptr<FCRequest> FCRequest::requestForUploadPhoto(gfx::ImageRef photo)
{
    return initWithSession(FCSession::activeSessionIfOpen(), "me/photos", {{"picture", std::move(photo)}}, "POST");
}

std::shared_ptr<FCRequest> FCRequest::requestForGraphPath(std::string_view graphPath)
{
    return initWithSession(FCSession::activeSessionIfOpen(), graphPath);
}

std::shared_ptr<FCRequest> FCRequest::requestForPostWithGraphPath(std::string_view graphPath, FCGraphObject graphObject)
{
    return initForPostWithSession(FCSession::activeSessionIfOpen(), graphPath, std::move(graphObject));
}

std::shared_ptr<FCRequest> FCRequest::requestForPostStatusUpdate(std::string_view message)
{
    return requestForPostStatusUpdate(message, std::nullopt, {});
}

std::shared_ptr<FCRequest> FCRequest::requestForPostStatusUpdate(std::string_view message,
                                                                 const std::optional<FCGraphValue>& place,
                                                                 const std::vector<FCGraphValue>& tags)
{
    FCRequestParameters parameters{{"message", std::string(message)}};
    if (place)
        parameters.set("place", FCUtility::stringFBIDFromObject(*place));
    if (!tags.empty()) {
        std::string ids;
        for (const FCGraphValue& tag : tags)
            ids += (ids.empty() ? "" : ",") + FCUtility::stringFBIDFromObject(tag);
        parameters.set("tags", ids);
    }
    return initWithSession(FCSession::activeSessionIfOpen(), "me/feed", parameters, "POST");
}

std::shared_ptr<FCRequest> FCRequest::requestWithGraphPath(std::string_view graphPath,
                                                           const FCRequestParameters& parameters,
                                                           std::string_view HTTPMethod)
{
    return initWithSession(FCSession::activeSessionIfOpen(), graphPath, parameters, HTTPMethod);
}

std::shared_ptr<FCRequest> FCRequest::requestForPlacesSearchAtCoordinate(double latitude, double longitude,
                                                                         int radiusInMeters, int resultsLimit,
                                                                         std::string_view searchText)
{
    FCRequestParameters parameters{
        {"type", std::string("place")},
        {"limit", fnd::format("%d", resultsLimit)},
        {"center", fnd::format("%lf,%lf", latitude, longitude)},
        {"distance", fnd::format("%d", radiusInMeters)},
    };
    if (!searchText.empty())
        parameters.set("q", std::string(searchText));
    return initWithSession(FCSession::activeSessionIfOpen(), "search", parameters, "");
}

std::shared_ptr<FCRequestConnection> FCRequest::startWithCompletionHandler(FCRequestHandler handler)
{
    auto connection = FCRequestConnection::init();
    connection->addRequest(shared_from_this(), std::move(handler));
    connection->start();
    return connection;
}
