#pragma once

#include <array>
#include <string_view>

// The signed-in Twitter account, kept in the user defaults by the Twitter
// sign-in: user id, screen name, access token, token secret and the
// authorised flag (an integer). Removing all five signs the user out, so the
// next Twitter share asks for a new sign-in.
inline constexpr std::string_view kTwitterUserIDKey = "user_id";
inline constexpr std::string_view kTwitterScreenNameKey = "screen_name";
inline constexpr std::string_view kTwitterOAuthTokenKey = "oauth_token";
inline constexpr std::string_view kTwitterOAuthTokenSecretKey = "oauth_token_secret";
inline constexpr std::string_view kTwitterOAuthTokenAuthorizedKey = "oauth_token_authorized";

inline constexpr std::array<std::string_view, 5> kTwitterAccountKeys = {
    kTwitterUserIDKey, kTwitterScreenNameKey, kTwitterOAuthTokenKey, kTwitterOAuthTokenSecretKey,
    kTwitterOAuthTokenAuthorizedKey};
