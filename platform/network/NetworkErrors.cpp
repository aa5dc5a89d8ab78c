#include "network/NetworkErrors.h"

#include <cerrno>
#include <cstring>

namespace net {

fnd::Error socketError(int errnoValue, const std::string& what)
{
    std::string description = what + ": " + std::strerror(errnoValue);
    switch (errnoValue) {
    case ECONNRESET:
    case ECONNABORTED: return fnd::Error::make(kCFNetworkErrorDomain, kCFErrorNetworkConnectionLost, description);
    case EPIPE: return fnd::Error::make(kPOSIXErrorDomain, kPOSIXBrokenPipe, description);
    case ENOTCONN: return fnd::Error::make(kPOSIXErrorDomain, kPOSIXNotConnected, description);
    case ECONNREFUSED: return fnd::Error::make(kPOSIXErrorDomain, kPOSIXConnectionRefused, description);
    case ETIMEDOUT: return fnd::Error::make(kPOSIXErrorDomain, kPOSIXTimedOut, description);
    default: return fnd::Error::make(kPOSIXErrorDomain, errnoValue, description);
    }
}

fnd::Error connectionLost(const std::string& what)
{
    return fnd::Error::make(kCFNetworkErrorDomain, kCFErrorNetworkConnectionLost, what);
}

}  // namespace net
