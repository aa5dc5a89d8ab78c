#pragma once

#include <cstdint>
#include <string_view>

// The domain of every error the Facebook client reports itself (login,
// transfers, the share sheet); its JSON codec keeps a domain of its own.
inline constexpr std::string_view FacebookSDKDomain = "com.vorteska.fcclient";

// A transfer its owner cancelled before it ended.
inline constexpr int64_t FCErrorOperationCancelled = 1;
