#pragma once

#include "facebook/requests/FCRequestParameters.h"
#include "facebook/session/FCNativeDialogs.h"
#include "facebook/session/FCSession.h"
#include "facebook/session/VTFacebookSession.h"

#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include "foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>

// What the Facebook share manager asks of the Facebook client, and nothing
// more: sign-in and sign-out, the default identifier, the active session's
// token, the current user, one Graph call on a connection of its own, and the
// system share sheet. The application's client forwards each to the
// Facebook library; tests of the share manager's branches put a scripted one
// in its place.
class VTFacebookClient {
public:
    using OpenCallback = std::function<void(VTFacebookSignIn outcome)>;
    // The user's name when the reply named one; the error when the call failed.
    using MeHandler =
        std::function<void(const std::optional<std::string>& name, const std::optional<fnd::Error>& error)>;
    // No error: the call succeeded.
    using RequestHandler = std::function<void(const std::optional<fnd::Error>& error)>;
    using ShareHandler = FCNativeDialogs::Handler;

    // The three Graph calls the manager makes.
    enum class RequestKind {
        UploadPhoto,   // POST "me/photos", the photo as "picture"
        StatusUpdate,  // POST "me/feed" with "message"
        GraphPath,     // any path, parameters and method
    };
    struct Request {
        RequestKind kind = RequestKind::GraphPath;
        gfx::ImageRef photo;             // UploadPhoto
        std::string message;             // StatusUpdate
        std::string graphPath;           // GraphPath
        std::string httpMethod;          // GraphPath; empty for GET
        FCRequestParameters parameters;  // added to the call's own
    };

    virtual ~VTFacebookClient() = default;

    // The application's: the Facebook library itself.
    static std::shared_ptr<VTFacebookClient> applicationClient();

    virtual void setDefaultAppID(const std::string& appID) = 0;
    virtual void openWithReadPermissions(const FCSession::Permissions& permissions, OpenCallback callback) = 0;
    virtual void openWithWritePermissions(const FCSession::Permissions& permissions, OpenCallback callback) = 0;
    // The session's sign-out (VTFacebookSession::logOut).
    virtual void logOut() = 0;
    // The active session's token; empty when it has none.
    virtual std::string activeSessionAccessToken() = 0;
    virtual void startForMe(MeHandler handler) = 0;
    // Runs the call on a new connection that times out after `timeout`
    // seconds; it succeeded when the reply names the object it made ("id").
    virtual void startRequest(const Request& request, double timeout, RequestHandler handler) = 0;
    // The share sheet over `presenter`; NO when it cannot be shown, the
    // handler having heard the failure already.
    virtual bool presentShareDialog(ui::ViewController& presenter, const std::string& text, gfx::ImageRef image,
                                    const std::optional<std::string>& url, ShareHandler handler) = 0;
};
