#pragma once

#include <string>
#include <string_view>

// How a web service's sign-in that failed is told, in the voice of the
// editor's other service messages: the title says what failed, the message
// why and what the user can do. Twitter's Get PIN and Sign In and Tumblr's
// token steps use it; the managers log the failed request itself, once.
enum class SignInFailure {
    Unreachable,   // no answer came: the service is down, or the way to it
    NotCompleted,  // the service answered, but with no token (an error page, a refusal)
};

struct SignInFailureText {
    std::string title, message;
};

// "<service> Sign-In Failed", and "<service> cannot be reached right now.
// Please check your connection and try again later." or "<service> did not
// complete the sign-in. Please try again later."
SignInFailureText signInFailureText(std::string_view service, SignInFailure failure);

// The text above in a one-button alert.
void showSignInFailureAlert(std::string_view service, SignInFailure failure);
