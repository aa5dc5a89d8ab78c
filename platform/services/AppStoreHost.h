#pragma once

#include <string_view>

namespace svc {

// The store's web host, one setting for every store link the program makes:
// the more-apps screen's and the promotion panel's. It has no default: the
// store is somebody else's.
inline constexpr std::string_view kAppStoreHostSetting = "app_store_host";

}  // namespace svc
