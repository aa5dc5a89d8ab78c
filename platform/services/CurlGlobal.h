#pragma once

#include "foundation/Error.h"

namespace svc {

// libcurl's process-wide set-up (curl_global_init), which is not thread-safe:
// every user of libcurl calls this first, from any thread, and the set-up
// runs exactly once per process. Its failure is kept and answered to every
// later caller, since libcurl cannot be used after it.
fnd::Result<void> ensureCurlInitialised();

}  // namespace svc
