#include "foundation/POSIXError.h"

#include <cstring>

namespace fnd {

Error posixError(int errnoValue, const std::string& what)
{
    return Error::make(kPOSIXErrorDomain, errnoValue, what + ": " + std::strerror(errnoValue));
}

}  // namespace fnd
