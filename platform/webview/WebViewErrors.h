#pragma once

#include "network/URLErrors.h"

#include "foundation/Error.h"

#include <cstdint>
#include <string>

namespace ui {

// The engine's own failures, in the platform's domain and numbers.
inline constexpr const char* kWebKitErrorDomain = "WebKitErrorDomain";
inline constexpr int64_t kWebKitErrorCannotShowMIMEType = 100;
inline constexpr int64_t kWebKitErrorCannotShowURL = 101;
inline constexpr int64_t kWebKitErrorFrameLoadInterruptedByPolicyChange = 102;

// A load failure with the failing URL in its user information and a
// description that names it.
fnd::Error webViewLoadError(const char* domain, int64_t code, const std::string& what, const std::string& url);

// Whether a load ended by the application's own doing rather than failed: it
// stopped or replaced the load (cancelled), or its delegate refused where the
// load was redirected to (frame load interrupted: a sign-in's callback
// address, which the application takes itself). Neither is reported to the
// user or logged as a failure.
bool isLoadEndedByTheApplication(const fnd::Error& error);

}  // namespace ui
