#include "services/CurlGlobal.h"

#include <curl/curl.h>

#include <mutex>
#include <string>

namespace svc {

fnd::Result<void> ensureCurlInitialised()
{
    static std::once_flag once;
    static CURLcode status = CURLE_OK;
    // Never cleaned up: transfers may still run on worker threads while the
    // process exits, and the memory goes with the process anyway.
    std::call_once(once, [] { status = curl_global_init(CURL_GLOBAL_DEFAULT); });
    if (status != CURLE_OK)
        return fnd::Error::make("KestrovaCurlErrorDomain", status,
                                std::string("libcurl could not be set up: ") + curl_easy_strerror(status));
    return {};
}

}  // namespace svc
