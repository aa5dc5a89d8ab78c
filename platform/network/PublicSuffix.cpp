#include "network/PublicSuffix.h"

#include "network/IPAddress.h"

#include "foundation/Log.h"

#include <libpsl.h>

namespace net {

namespace {

// Loaded once and kept for the process: lookups on it are thread-safe.
// Nothing when the library has no list at all (a build without its own copy
// and no system file); then no domain counts as a public suffix beyond the
// parser's own single-label rule, and a site is the host's last two labels.
const psl_ctx_t* suffixList()
{
    static const psl_ctx_t* list = [] {
        const psl_ctx_t* latest = psl_latest(nullptr);
        if (!latest)
            fnd::log("The public suffix list could not be loaded (libpsl has no list): cookies are checked "
                     "against single-label domains only");
        return latest;
    }();
    return list;
}

}  // namespace

bool isPublicSuffix(const std::string& domain)
{
    const psl_ctx_t* list = suffixList();
    return list && psl_is_public_suffix2(list, domain.c_str(), PSL_TYPE_ANY | PSL_TYPE_NO_STAR_RULE) != 0;
}

std::string siteOfHost(const std::string& host)
{
    const psl_ctx_t* list = suffixList();
    if (IPAddress::parse(host))
        return host;
    if (!list) {
        size_t last = host.rfind('.');
        size_t before = last == std::string::npos || last == 0 ? std::string::npos : host.rfind('.', last - 1);
        return before == std::string::npos ? host : host.substr(before + 1);
    }
    const char* registrable = psl_registrable_domain(list, host.c_str());
    return registrable ? std::string(registrable) : host;
}

}  // namespace net
