#include "ShareManager/facebook/VTFacebookClient.h"

#include "facebook/core/FCErrorDomain.h"
#include "facebook/requests/FCRequest.h"
#include "facebook/requests/FCRequestConnection.h"
#include "facebook/session/VTFacebookSession.h"

namespace {

// A photo or a post that went out comes back as the new object with its
// "id"; a reply without one (text that was no JSON, cut or garbled) did not
// say the post went out, so it is not reported as a success.
std::optional<fnd::Error> postedObjectError(const std::optional<FCGraphValue>& result)
{
    const FCGraphObject* posted = result ? result->graphObject() : nullptr;
    if (posted && posted->stringForKey("id"))
        return std::nullopt;
    return fnd::Error::make(std::string(FacebookSDKDomain), FCErrorProtocolMismatch,
                            "Facebook's reply to the post names no new object");
}

// The Facebook library, call for call.
class ApplicationFacebookClient : public VTFacebookClient {
public:
    void setDefaultAppID(const std::string& appID) override { FCSession::setDefaultAppID(appID); }
    void openWithReadPermissions(const FCSession::Permissions& permissions, OpenCallback callback) override
    {
        VTFacebookSession::openWithReadPermissions(permissions, std::move(callback));
    }
    void openWithWritePermissions(const FCSession::Permissions& permissions, OpenCallback callback) override
    {
        VTFacebookSession::openWithWritePermissions(permissions, std::move(callback));
    }
    void logOut() override { VTFacebookSession::logOut(); }
    // No session can be made without an identifier: no token either.
    std::string activeSessionAccessToken() override { return VTFacebookSession::accessToken().value_or(""); }
    void startForMe(MeHandler handler) override
    {
        FCRequestConnection::startForMeWithCompletionHandler([handler](FCRequestConnection&,
                                                                       const std::optional<FCGraphValue>& result,
                                                                       const std::optional<fnd::Error>& error) {
            std::optional<std::string> name;
            if (const FCGraphObject* user = result ? result->graphObject() : nullptr)
                name = user->stringForKey("name");
            handler(name, error);
        });
    }
    void startRequest(const Request& request, double timeout, RequestHandler handler) override
    {
        std::shared_ptr<FCRequest> call;
        switch (request.kind) {
        case RequestKind::UploadPhoto: call = FCRequest::requestForUploadPhoto(request.photo); break;
        case RequestKind::StatusUpdate: call = FCRequest::requestForPostStatusUpdate(request.message); break;
        case RequestKind::GraphPath:
            call = FCRequest::requestWithGraphPath(request.graphPath, request.parameters, request.httpMethod);
            break;
        }
        for (const auto& [key, value] : request.parameters.entries())
            call->parameters().set(key, value);
        auto connection = FCRequestConnection::initWithTimeout(timeout);
        connection->addRequest(call,
                               [handler](FCRequestConnection&, const std::optional<FCGraphValue>& result,
                                         const std::optional<fnd::Error>& error) {
                                   if (error)
                                       handler(error);
                                   else
                                       handler(postedObjectError(result));
                               });
        connection->start();
    }
    bool presentShareDialog(ui::ViewController& presenter, const std::string& text, gfx::ImageRef image,
                            const std::optional<std::string>& url, ShareHandler handler) override
    {
        return FCNativeDialogs::presentShareDialogModallyFrom(presenter, text, std::move(image), url,
                                                              std::move(handler));
    }
};

}  // namespace

std::shared_ptr<VTFacebookClient> VTFacebookClient::applicationClient()
{
    return std::make_shared<ApplicationFacebookClient>();
}
