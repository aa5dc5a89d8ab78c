// The class shortcuts: a canned request on a connection of its own.

#include "facebook/requests/FCRequestConnection.h"

std::shared_ptr<FCRequestConnection> FCRequestConnection::startForMeWithCompletionHandler(FCRequestHandler handler)
{
    return FCRequest::requestForMe()->startWithCompletionHandler(std::move(handler));
}

std::shared_ptr<FCRequestConnection>
FCRequestConnection::startForMyFriendsWithCompletionHandler(FCRequestHandler handler)
{
    return FCRequest::requestForMyFriends()->startWithCompletionHandler(std::move(handler));
}

std::shared_ptr<FCRequestConnection> FCRequestConnection::startForUploadPhoto(gfx::ImageRef photo,
                                                                              FCRequestHandler handler)
{
    return FCRequest::requestForUploadPhoto(std::move(photo))->startWithCompletionHandler(std::move(handler));
}

std::shared_ptr<FCRequestConnection> FCRequestConnection::startForPostStatusUpdate(std::string_view message,
                                                                                   FCRequestHandler handler)
{
    return FCRequest::requestForPostStatusUpdate(message)->startWithCompletionHandler(std::move(handler));
}

std::shared_ptr<FCRequestConnection>
FCRequestConnection::startForPostStatusUpdate(std::string_view message, const std::optional<FCGraphValue>& place,
                                              const std::vector<FCGraphValue>& tags, FCRequestHandler handler)
{
    return FCRequest::requestForPostStatusUpdate(message, place, tags)->startWithCompletionHandler(std::move(handler));
}

std::shared_ptr<FCRequestConnection>
FCRequestConnection::startForPlacesSearchAtCoordinate(double latitude, double longitude, int radiusInMeters,
                                                      int resultsLimit, std::string_view searchText,
                                                      FCRequestHandler handler)
{
    return FCRequest::requestForPlacesSearchAtCoordinate(latitude, longitude, radiusInMeters, resultsLimit, searchText)
        ->startWithCompletionHandler(std::move(handler));
}

std::shared_ptr<FCRequestConnection> FCRequestConnection::startWithGraphPath(std::string_view graphPath,
                                                                             FCRequestHandler handler)
{
    return FCRequest::requestForGraphPath(graphPath)->startWithCompletionHandler(std::move(handler));
}

std::shared_ptr<FCRequestConnection> FCRequestConnection::startForPostWithGraphPath(std::string_view graphPath,
                                                                                    FCGraphObject graphObject,
                                                                                    FCRequestHandler handler)
{
    return FCRequest::requestForPostWithGraphPath(graphPath, std::move(graphObject))
        ->startWithCompletionHandler(std::move(handler));
}

std::shared_ptr<FCRequestConnection> FCRequestConnection::startWithGraphPath(std::string_view graphPath,
                                                                             const FCRequestParameters& parameters,
                                                                             std::string_view HTTPMethod,
                                                                             FCRequestHandler handler)
{
    return FCRequest::requestWithGraphPath(graphPath, parameters, HTTPMethod)
        ->startWithCompletionHandler(std::move(handler));
}
