#include "webview/WebViewErrors.h"

namespace ui {

fnd::Error webViewLoadError(const char* domain, int64_t code, const std::string& what, const std::string& url)
{
    fnd::Error error = fnd::Error::make(domain, code, what + (url.empty() ? std::string() : ": " + url));
    if (!url.empty())
        error.userInfo.set(net::kURLErrorFailingURLStringKey, url);
    return error;
}

bool isLoadEndedByTheApplication(const fnd::Error& error)
{
    return (error.domain == net::kURLErrorDomain && error.code == net::kURLErrorCancelled) ||
        (error.domain == kWebKitErrorDomain && error.code == kWebKitErrorFrameLoadInterruptedByPolicyChange);
}

}  // namespace ui
