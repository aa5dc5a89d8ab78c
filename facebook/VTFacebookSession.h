#pragma once

#include <functional>
#include <string>

// The application's Facebook session. No login exists in this version, so
// no URL the application is opened with is a Facebook login reply.
class VTFacebookSession {
public:
    // Hands an open-URL callback to the session: YES when it was the
    // reply of a Facebook login.
    static bool handleOpenURL(const std::string& url);

    // Tests stand in for a login that claims its replies; null restores the
    // session that claims none.
    static void setLoginReplyClaimForTesting(std::function<bool(const std::string& url)> claim);
};
