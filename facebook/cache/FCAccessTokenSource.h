#pragma once

#include <string>

// What the reply cache needs of a login session to drop its replies: the
// access token the cached URLs carry ("" when the session has none).
class FCAccessTokenSource {
public:
    virtual ~FCAccessTokenSource() = default;
    virtual std::string accessToken() const = 0;
};
