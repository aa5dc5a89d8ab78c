#pragma once

#include <cstdint>

// The Facebook client's own error domain; each code says what failed.
inline constexpr const char* FacebookSDKDomain = "com.vorteska.fcclient";

// A transfer its owner cancelled before it ended.
inline constexpr int64_t FCErrorOperationCancelled = 1;
