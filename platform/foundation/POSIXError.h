#pragma once

#include "foundation/Error.h"

#include <string>

namespace fnd {

inline constexpr const char* kPOSIXErrorDomain = "NSPOSIXErrorDomain";

// An error of the POSIX domain for `errnoValue`, described as "<what>: <strerror>".
Error posixError(int errnoValue, const std::string& what);

}  // namespace fnd
