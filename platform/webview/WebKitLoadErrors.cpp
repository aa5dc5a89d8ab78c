#include "webview/WebKitLoadErrors.h"

#include "webview/WebViewErrors.h"

#include <gio/gio.h>
#include <wpe/webkit.h>

namespace ui {

namespace {

constexpr int64_t kURLErrorUnknown = -1;
constexpr int64_t kURLErrorNotConnectedToInternet = -1009;

int64_t urlErrorForIOError(int code)
{
    switch (code) {
    case G_IO_ERROR_CANCELLED: return net::kURLErrorCancelled;
    case G_IO_ERROR_TIMED_OUT: return net::kURLErrorTimedOut;
    case G_IO_ERROR_CONNECTION_REFUSED: return net::kURLErrorCannotConnectToHost;
    case G_IO_ERROR_HOST_NOT_FOUND: return net::kURLErrorCannotFindHost;
    case G_IO_ERROR_HOST_UNREACHABLE:
    case G_IO_ERROR_NETWORK_UNREACHABLE: return kURLErrorNotConnectedToInternet;
    case G_IO_ERROR_CONNECTION_CLOSED:  // also G_IO_ERROR_BROKEN_PIPE
        return net::kURLErrorNetworkConnectionLost;
    default: return kURLErrorUnknown;
    }
}

}  // namespace

fnd::Error errorForWebKitLoadFailure(const GError* error, const std::string& url)
{
    const std::string what = error && error->message ? error->message : "the page could not be loaded";
    if (!error)
        return webViewLoadError(net::kURLErrorDomain, kURLErrorUnknown, what, url);
    if (error->domain == WEBKIT_POLICY_ERROR)
        return webViewLoadError(kWebKitErrorDomain, error->code, what, url);
    int64_t code = kURLErrorUnknown;
    if (error->domain == WEBKIT_NETWORK_ERROR) {
        switch (error->code) {
        case WEBKIT_NETWORK_ERROR_CANCELLED: code = net::kURLErrorCancelled; break;
        case WEBKIT_NETWORK_ERROR_UNKNOWN_PROTOCOL: code = net::kURLErrorUnsupportedURL; break;
        case WEBKIT_NETWORK_ERROR_TRANSPORT: code = net::kURLErrorNetworkConnectionLost; break;
        default: break;
        }
    } else if (error->domain == G_IO_ERROR) {
        code = urlErrorForIOError(error->code);
    } else if (error->domain == G_RESOLVER_ERROR) {
        code = net::kURLErrorCannotFindHost;
    } else if (error->domain == G_TLS_ERROR) {
        code = net::kURLErrorSecureConnectionFailed;
    }
    return webViewLoadError(net::kURLErrorDomain, code, what, url);
}

}  // namespace ui
