#pragma once

#include "foundation/Error.h"
#include "foundation/Exception.h"

#include <cstdint>
#include <string>

// How a request of the HTTP engine fails: one domain, small codes.
inline constexpr const char* kWCHTTPRequestErrorDomain = "WCHTTPRequestErrorDomain";
inline constexpr const char* kWCUnderlyingErrorKey = "NSUnderlyingError";
inline constexpr const char* kWCLocalizedFailureReasonKey = "NSLocalizedFailureReason";

enum WCHTTPRequestErrorType : int64_t {
    WCConnectionFailureErrorType = 1,
    WCRequestTimedOutErrorType = 2,
    WCAuthenticationErrorType = 3,
    WCRequestCancelledErrorType = 4,
    WCUnableToCreateRequestErrorType = 5,
    WCInternalErrorWhileBuildingRequestType = 6,
    WCInternalErrorWhileApplyingCredentialsType = 7,
    WCFileManagementError = 8,
    WCTooMuchRedirectionErrorType = 9,
    WCUnhandledExceptionError = 10,
};

inline constexpr const char* kWCConnectionFailureMessage = "A connection failure occurred";

// The five errors every request shares (codes 2, 3, 4, 5 and 9), made once.
const fnd::Error& WCRequestTimedOutError();
const fnd::Error& WCAuthenticationError();
const fnd::Error& WCRequestCancelledError();
const fnd::Error& WCUnableToCreateRequestError();
const fnd::Error& WCTooMuchRedirectionError();

// An error of the domain with a description.
fnd::Error WCRequestError(WCHTTPRequestErrorType code, std::string description);
// The same, carrying the platform error that caused it.
fnd::Error WCRequestError(WCHTTPRequestErrorType code, std::string description, const fnd::Error& underlying);
// Code 10 for an exception raised while a request was built or started:
// its name as description, its reason as failure reason, and an underlying
// error of code 10 holding its user info.
fnd::Error WCExceptionError(const fnd::Exception& exception);
// An error as a value, for a user info ("domain", "code", "userInfo").
fnd::Value WCErrorAsValue(const fnd::Error& error);
