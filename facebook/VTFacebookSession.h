#pragma once

#include <string>

// The application's Facebook session. No login exists in this version, so
// no URL the application is opened with is a Facebook login reply.
class VTFacebookSession {
public:
    // Hands an open-URL callback to the session: YES when it was the
    // reply of a Facebook login.
    static bool handleOpenURL(const std::string& url);
};
