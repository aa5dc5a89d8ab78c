#pragma once

#include "foundation/Error.h"

#include <glib.h>
#include <string>

namespace ui {

// A WebKit load failure in the platform's terms: a cancelled load is
// NSURLErrorDomain -999, WebKit's policy errors keep their numbers in
// "WebKitErrorDomain" (102: frame load interrupted), and network failures
// take the NSURLErrorDomain codes the network layer reports (refused -1004,
// no such host -1003, timed out -1001, connection lost -1005, TLS -1200,
// unsupported scheme -1002).
fnd::Error errorForWebKitLoadFailure(const GError* error, const std::string& url);

}  // namespace ui
