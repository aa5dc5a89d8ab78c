#pragma once

#include "foundation/Value.h"

#include <optional>
#include <string>
#include <string_view>

namespace net {

// A body's bytes as UTF-8 text: in `charset` (an IANA name, through iconv)
// when one is given and known; otherwise as UTF-8 when they are valid UTF-8,
// else as Latin-1 (which every byte sequence is). Nothing when the named
// charset is known but the bytes are not valid in it.
std::optional<std::string> decodeText(const fnd::Data& bytes, const std::optional<std::string>& charset);

}  // namespace net
