#pragma once

#include "facebook/session/FCSession.h"

#include "foundation/Error.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>

// The signed-in Facebook user's name, written at each sign-in and removed at
// sign-out; the share's caption form shows it.
inline constexpr std::string_view kVTFacebookUserNameKey = "VTFacebookUserNameKey";

// How one sign-in attempt ended: open with the access asked for, or not; and
// when not, whether the user stopped it (cancelled or denied on the sign-in
// page, or came back from the browser without signing in), which is no
// failure to tell them of. It converts to and from the plain yes/no, for
// callers and fakes that need no more.
struct VTFacebookSignIn {
    bool open = false;
    bool stoppedByUser = false;

    VTFacebookSignIn(bool isOpen = false) : open(isOpen) {}  // NOLINT(google-explicit-constructor): a yes/no is one
    operator bool() const { return open; }                   // NOLINT(google-explicit-constructor)
    static VTFacebookSignIn stoppedByTheUser()
    {
        VTFacebookSignIn outcome;
        outcome.stoppedByUser = true;
        return outcome;
    }
};

// The application's one entry into Facebook sign-in, over one shared
// session. It chooses between the system's Facebook account and the
// session's own sign-in paths and reduces every outcome to one callback with
// a VTFacebookSignIn: open when the session is open with the access asked for. Each
// attempt a caller starts gets exactly one call, except an attempt the
// wrapper ended itself (a newer open, close, closeAndClearTokenInformation),
// which gets none; a read attempt through the system account, and every
// plain one, that ends in another way (a sign-in abandoned in the browser)
// gets NO, so that a caller's progress alert always goes.
//
// Misuse raised by the session class is caught here and logged, so nothing
// is thrown out of the library: the opens answer NO, handleOpenURL NO,
// accessToken nothing. No application identifier anywhere is logged by the
// setting's name and the settings file's path. Main thread only.
class VTFacebookSession {
public:
    using Callback = std::function<void(VTFacebookSignIn outcome)>;

    VTFacebookSession() = delete;

    // The shared session; when there is none the default identifier is set to
    // kFacebookAppID() and a session with the default permissions is made and
    // made active. The error names the setting and the settings file when
    // no identifier is configured.
    static fnd::Result<std::shared_ptr<FCSession>> sharedSession();
    static const FCSession::Permissions& defaultPermissions();

    static void openWithReadPermissions(const FCSession::Permissions& permissions, Callback callback);
    // Publish permissions: the system account is asked with the audience "everyone".
    static void openWithWritePermissions(const FCSession::Permissions& permissions, Callback callback);
    // The system account when the system has one set up, else open().
    static void openWithPermissions(const FCSession::Permissions& permissions, Callback callback, bool readMode);
    // The shared session through its own sign-in paths, with the default permissions.
    static void open(Callback callback);
    // Closes the shared session and drops it; its cached token stays.
    static void close();
    // Closes the shared session forgetting its token and cached replies, and drops it.
    static void closeAndClearTokenInformation();
    // The program's one sign-out, behind every control named Log Out (the
    // share form's, the photo picker's): the above, and the stored user
    // name forgotten. The next use asks the user to sign in again.
    static void logOut();
    // YES when `url` was a Facebook sign-in reply, which it consumes; an
    // address of another scheme is not handed to the client at all.
    static bool handleOpenURL(const std::string& url);
    // The application became active again: hands it to the shared session,
    // ending a sign-in left in the browser. Never makes a session.
    static void handleDidBecomeActive();
    // The shared session's token; nothing when it has none.
    static std::optional<std::string> accessToken();
    // Asks the system to renew its Facebook account's credentials, so that
    // the next attempt sees them; nothing is retried here.
    static void resyncAccessTokenWithFacebook();

    // Whether the system has a Facebook account to sign in with.
    static bool systemAccountAvailable();

    // "Error" / "An error occurred while trying to connect to your Facebook
    // account. Please try again later" / "OK", each text localised: what a
    // caller shows when a sign-in failed (the photo picker, the share manager).
    static void showLoginErrorAlert();

    // Forgets the shared session without closing it.
    static void resetForTesting();
};
