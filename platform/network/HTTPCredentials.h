#pragma once

#include <optional>
#include <string>

namespace net {

// What answers a challenge: a user name and password, and the account
// domain for the schemes that need one (NTLM). Shared by pointer: the
// engine's session stores recognise "the same credentials" by identity.
struct HTTPCredentials {
    std::string username;
    std::string password;
    std::optional<std::string> domain;
};

}  // namespace net
