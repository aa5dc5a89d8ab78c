#include "network/PACFetch.h"

#include "network/NetworkErrors.h"
#include "network/PACScript.h"
#include "network/TextDecoding.h"
#include "network/URLConnection.h"

#include "foundation/Log.h"

namespace net {

fnd::Result<std::vector<ProxyEntry>> proxiesForURLFromPAC(const fnd::URL& url, const fnd::URL& pacURL,
                                                          std::shared_ptr<Resolver> resolver)
{
    auto loaded = URLConnection::sendSynchronousRequestWithoutProxy(URLRequest(pacURL));
    int status = loaded.response ? loaded.response->statusCode() : 0;
    if (loaded.error || status < 200 || status > 299) {
        fnd::log("The proxy script " + pacURL.absoluteString() + " could not be fetched (" +
                 (loaded.error ? loaded.error->localizedDescription() : "status " + std::to_string(status)) +
                 "); going direct");
        return std::vector<ProxyEntry>{};
    }
    auto script = decodeText(loaded.data, loaded.response->textEncodingName());
    if (!script)
        return fnd::Error::make(kKestrovaNetworkErrorDomain, kErrorPACScript,
                                "the proxy script " + pacURL.absoluteString() + " is not valid " +
                                    *loaded.response->textEncodingName() + " text");
    return PACScript::proxiesForURL(*script, url, resolver ? std::move(resolver) : Resolver::system());
}

}  // namespace net
