#include "network/URLErrors.h"

#include "network/NetworkErrors.h"

#include <cerrno>
#include <string_view>

namespace net {

namespace {

int64_t codeForStreamError(const fnd::Error& error)
{
    std::string_view domain = error.domain;
    if (domain == kCFNetworkErrorDomain) {
        switch (error.code) {
        case kCFErrorCannotFindHost: return kURLErrorCannotFindHost;
        case kCFErrorTooManyRedirects: return kURLErrorHTTPTooManyRedirects;
        case kCFErrorCannotParseResponse: return kURLErrorCannotParseResponse;
        default: return kURLErrorNetworkConnectionLost;
        }
    }
    if (domain == kOSStatusErrorDomain) {
        switch (error.code) {
        case kTLSErrorBadCertificate:
        case kTLSErrorUnknownRoot:
        case kTLSErrorCertificateExpired:
        case kTLSErrorCertificateNotYetValid: return kURLErrorServerCertificateUntrusted;
        default: return kURLErrorSecureConnectionFailed;
        }
    }
    if (domain == kPOSIXErrorDomain) {
        switch (error.code) {
        case kPOSIXConnectionRefused:
        case ENETUNREACH:
        case EHOSTUNREACH:
        case EADDRNOTAVAIL: return kURLErrorCannotConnectToHost;
        case kPOSIXTimedOut: return kURLErrorTimedOut;
        default: return kURLErrorNetworkConnectionLost;
        }
    }
    if (domain == kKestrovaNetworkErrorDomain) {
        switch (error.code) {
        case kErrorUnsupportedURL: return kURLErrorUnsupportedURL;
        case kErrorRedirectBodyNotResendable: return kURLErrorRequestBodyStreamExhausted;
        default: return kURLErrorCannotConnectToHost;  // a proxy or its script that cannot be used
        }
    }
    return kURLErrorNetworkConnectionLost;
}

}  // namespace

fnd::Error urlError(int64_t code, const std::string& description, const std::optional<fnd::URL>& url)
{
    auto error = fnd::Error::make(kURLErrorDomain, code, description);
    if (url)
        error.userInfo.set(kURLErrorFailingURLStringKey, url->absoluteString());
    return error;
}

fnd::Error urlErrorForStreamError(const fnd::Error& streamError, const std::optional<fnd::URL>& url)
{
    auto error = urlError(codeForStreamError(streamError), streamError.localizedDescription(), url);
    error.userInfo.set(kURLErrorUnderlyingErrorKey, streamError.domain + " " + std::to_string(streamError.code));
    return error;
}

}  // namespace net
