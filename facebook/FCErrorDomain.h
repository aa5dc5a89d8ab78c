#pragma once

#include <string_view>

// The domain of every error the Facebook client reports itself (login,
// transfers, the share sheet); its JSON codec keeps a domain of its own.
inline constexpr std::string_view FacebookSDKDomain = "com.vorteska.fcclient";
