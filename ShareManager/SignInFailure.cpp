#include "ShareManager/SignInFailure.h"

#include "ShareManager/VTShareManager.h"

SignInFailureText signInFailureText(std::string_view service, SignInFailure failure)
{
    const std::string name(service);
    std::string message = failure == SignInFailure::Unreachable
        ? name + " cannot be reached right now. Please check your connection and try again later."
        : name + " did not complete the sign-in. Please try again later.";
    return {name + " Sign-In Failed", std::move(message)};
}

void showSignInFailureAlert(std::string_view service, SignInFailure failure)
{
    const SignInFailureText text = signInFailureText(service, failure);
    VTShareManager::showOneButtonAlert(text.title, text.message);
}
