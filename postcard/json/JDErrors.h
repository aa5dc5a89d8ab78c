#pragma once

#include "foundation/Error.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The errors of the postcard client's JSON decoder and encoder: one domain,
// one code, the message as the localized description; the decoder adds where
// it stood.
inline constexpr std::string_view kJDErrorDomain = "JDErrorDomain";
inline constexpr int64_t kJDErrorCode = -1;
inline constexpr std::string_view kJDAtIndexKey = "JDAtIndexKey";
inline constexpr std::string_view kJDLineNumberKey = "JDLineNumberKey";

// Replies are read on a thread of the parsing queue; without a bound a reply
// of a few megabytes of "[" would overflow that thread's stack. The encoder
// keeps the same bound so that whatever it writes reads back.
inline constexpr size_t kJDMaxNestingDepth = 512;
inline constexpr std::string_view kJDNestingTooDeepMessage = "Nesting too deep.";

inline fnd::Error makeJDError(std::string message)
{
    return fnd::Error::make(std::string(kJDErrorDomain), kJDErrorCode, std::move(message));
}
