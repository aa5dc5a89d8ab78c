#pragma once

#include "foundation/Error.h"

#include <string>
#include <string_view>

namespace svc {

inline constexpr std::string_view kPrintErrorDomain = "UIPrintErrorDomain";
enum PrintErrorCode : int {
    PrintErrorNotAvailable = 1,
    PrintErrorNoContent = 2,
    PrintErrorUnknownImageFormat = 3,
    PrintErrorJobFailed = 4,
};

inline fnd::Error printError(PrintErrorCode code, const std::string& description)
{
    return fnd::Error::make(std::string(kPrintErrorDomain), code, description);
}

}  // namespace svc
