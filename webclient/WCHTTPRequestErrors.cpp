#include "webclient/WCHTTPRequestErrors.h"

// Each shared error is made on first use and lives for the process.
const fnd::Error& WCRequestTimedOutError()
{
    static const fnd::Error error = WCRequestError(WCRequestTimedOutErrorType, "The request timed out");
    return error;
}

const fnd::Error& WCAuthenticationError()
{
    static const fnd::Error error = WCRequestError(WCAuthenticationErrorType, "Authentication needed");
    return error;
}

const fnd::Error& WCRequestCancelledError()
{
    static const fnd::Error error = WCRequestError(WCRequestCancelledErrorType, "The request was cancelled");
    return error;
}

const fnd::Error& WCUnableToCreateRequestError()
{
    static const fnd::Error error =
        WCRequestError(WCUnableToCreateRequestErrorType, "Unable to create request (bad url?)");
    return error;
}

const fnd::Error& WCTooMuchRedirectionError()
{
    static const fnd::Error error =
        WCRequestError(WCTooMuchRedirectionErrorType, "The request failed because it redirected too many times");
    return error;
}

fnd::Error WCRequestError(WCHTTPRequestErrorType code, std::string description)
{
    return fnd::Error::make(kWCHTTPRequestErrorDomain, code, std::move(description));
}

fnd::Error WCRequestError(WCHTTPRequestErrorType code, std::string description, const fnd::Error& underlying)
{
    fnd::Error error = WCRequestError(code, std::move(description));
    error.userInfo.set(kWCUnderlyingErrorKey, WCErrorAsValue(underlying));
    return error;
}

fnd::Error WCExceptionError(const fnd::Exception& exception)
{
    fnd::Error underlying{kWCHTTPRequestErrorDomain, WCUnhandledExceptionError, exception.userInfo()};
    fnd::Error error = WCRequestError(WCUnhandledExceptionError, exception.name(), underlying);
    error.userInfo.set(kWCLocalizedFailureReasonKey, exception.reason());
    return error;
}

fnd::Value WCErrorAsValue(const fnd::Error& error)
{
    return fnd::Value::dictionary({{"domain", error.domain}, {"code", error.code}, {"userInfo", error.userInfo}});
}
