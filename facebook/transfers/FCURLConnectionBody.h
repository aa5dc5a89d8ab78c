#pragma once

#include "network/ContentDecoder.h"

#include "foundation/Error.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <cstdint>
#include <optional>

// The Facebook client's transfers keep a reply's body in memory. They take it
// only up to the network layer's bound on decoded bodies, so that a server
// sending without end cannot fill memory.
inline constexpr uint64_t kFCMaximumReplyBodyBytes = net::ContentDecoder::kDefaultMaxDecodedBytes;

// Appends `piece` to `body`; false, leaving `body` as it was, when that would
// take it past the bound.
bool FCAppendToReplyBody(fnd::Data& body, const fnd::Data& piece);
// Whether a response announcing `expectedLength` bytes (−1: unknown) is past it.
bool FCReplyBodyExceedsBound(int64_t expectedLength);
// The error a transfer ends with when its reply was past the bound.
fnd::Error FCReplyBodyTooLargeError(const std::optional<fnd::URL>& url);
