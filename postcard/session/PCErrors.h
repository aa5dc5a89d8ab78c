#pragma once

#include "foundation/Error.h"

#include <cstdint>
#include <string>

// An error of the postcard client as its alerts show it: the title as the
// description, the reason under it.
inline fnd::Error PCMakeError(std::string domain, int64_t code, std::string title, std::string reason)
{
    fnd::Error error = fnd::Error::make(std::move(domain), code, std::move(title));
    error.userInfo.set(fnd::Error::kLocalizedFailureReasonKey, std::move(reason));
    return error;
}
