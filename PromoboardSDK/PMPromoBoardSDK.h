#pragma once

#include "foundation/Value.h"

#include <string>
#include <string_view>

// The application's side of the promotion service's client: class functions
// that keep the client's state for the process. Until the client can reach
// its service, nothing finishes starting: the panel answers with an alert
// asking to connect to the internet.
class PMPromoBoardSDK {
public:
    // The last API key the client started with (user defaults).
    static constexpr std::string_view kLastSDKTokenKey = "PMLastSDKToken";
    static constexpr const char* kMinimumSystemVersion = "4.0";

    // Starts the client with the application's key. Refused (false) for an
    // empty key or a system below 4.0; a key unlike the kept one clears what
    // the client kept (push token, pending count) before it is kept.
    static bool connectWithAPIKey(const std::string& apiKey);
    // The badge flags: local (the client sets the icon's badge) and remote
    // (the service keeps the count for pushes).
    static void handleBadgeCountLocallyAndRemotely(bool handle);
    static void handleBadgeCountLocally(bool handle);
    static bool handlesBadgeCountLocally();
    static bool handlesBadgeCountRemotely();
    // Keeps the device token for the service as 64 lower-case hexadecimal
    // digits of its first 32 bytes. Anything but data of at least 32 bytes
    // is ignored.
    static void registerPushToken(const fnd::Value& token);
    // The kept token's hexadecimal text, empty when none.
    static std::string pushToken();
    // Notifications the user has not read: none until the service has sent some.
    static int numberOfPendingNotifications();
    static void setNumberOfPendingNotificationsForTesting(int count);
    // The panel; the client never finishes starting without its service, so
    // this is the alert asking to connect to the internet.
    static void presentNotifications();

    // Forgets everything kept in memory (tests).
    static void resetForTesting();
};
