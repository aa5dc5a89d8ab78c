#include "webview/WebKitContext.h"

#include "webview/GLibMainContextParticipant.h"
#include "webview/UserDataFolder.h"
#include "webview/WebKitProxySettings.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"

#include <wpe/fdo.h>
#include <wpe/unstable/fdo-shm.h>

namespace ui {

namespace {

// The network layer's system proxy settings for WebKit: the HTTP and SOCKS
// entries for http and https, with no_proxy's hosts left direct. With none,
// pages go direct as the network layer's loads do, rather than through
// WebKit's default, the desktop's proxy resolver: that one reads the
// desktop's settings store, which leaves its files in the user's home
// ("~/.cache/dconf").
void applyProxySettings(WebKitWebsiteDataManager* manager)
{
    const auto settings = net::ProxySettings::system();
    const auto http = settings ? webKitProxyURI(*settings, "http") : std::nullopt;
    const auto https = settings ? webKitProxyURI(*settings, "https") : std::nullopt;
    if (!http && !https) {
        webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_NO_PROXY, nullptr);
        return;
    }
    std::vector<std::string> hosts = hostsWithoutProxy();
    std::vector<const char*> ignore;
    for (const std::string& host : hosts)
        ignore.push_back(host.c_str());
    ignore.push_back(nullptr);
    WebKitNetworkProxySettings* proxy = webkit_network_proxy_settings_new(nullptr, ignore.data());
    if (http)
        webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "http", http->c_str());
    if (https)
        webkit_network_proxy_settings_add_proxy_for_scheme(proxy, "https", https->c_str());
    webkit_website_data_manager_set_network_proxy_settings(manager, WEBKIT_NETWORK_PROXY_MODE_CUSTOM, proxy);
    webkit_network_proxy_settings_free(proxy);
}

WebKitWebContext* makeWebKitContext()
{
    installGLibMainContextParticipant();
    if (!wpe_loader_init("libWPEBackend-fdo-1.0.so.1")) {
        fnd::log("WebView: the WPE fdo backend could not be loaded");
        return nullptr;
    }
    if (!wpe_fdo_initialize_shm()) {
        fnd::log("WebView: the WPE fdo backend could not set up shared-memory frames");
        return nullptr;
    }
    const std::string data = fnd::Paths::appendingPathComponent(fnd::Paths::libraryDirectory(), "WebKit");
    const std::string caches = fnd::Paths::appendingPathComponent(fnd::Paths::cachesDirectory(), "WebKit");
    const ScopedUserDataFolder userData(fnd::Paths::appendingPathComponent(data, "user-data"));
    const ScopedRuntimeFolder runtime(fnd::Paths::appendingPathComponent(caches, "runtime"));
    WebKitWebsiteDataManager* manager = webkit_website_data_manager_new(
        "base-data-directory", data.c_str(), "base-cache-directory", caches.c_str(), nullptr);
    applyProxySettings(manager);
    webkit_website_data_manager_set_tls_errors_policy(manager, WEBKIT_TLS_ERRORS_POLICY_FAIL);
    WebKitWebContext* context =
        WEBKIT_WEB_CONTEXT(g_object_new(WEBKIT_TYPE_WEB_CONTEXT, "website-data-manager", manager, nullptr));
    g_object_unref(manager);
    webkit_web_context_set_sandbox_enabled(context, FALSE);
    // No process kept around for a page to come back to: a view that goes
    // takes its web process with it.
    webkit_web_context_set_cache_model(context, WEBKIT_CACHE_MODEL_DOCUMENT_VIEWER);
    webkit_cookie_manager_set_accept_policy(webkit_web_context_get_cookie_manager(context),
                                            WEBKIT_COOKIE_POLICY_ACCEPT_ALWAYS);
    return context;
}

}  // namespace

WebKitWebContext* sharedWebKitContext()
{
    static WebKitWebContext* context = makeWebKitContext();  // lives as long as the process
    return context;
}

}  // namespace ui
