#include "network/Redirect.h"

namespace net {

bool isRedirectStatus(int status)
{
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

std::optional<fnd::URL> redirectTarget(const HTTPMessage& response, const fnd::URL& from)
{
    if (!isRedirectStatus(response.statusCode()))
        return std::nullopt;
    auto location = response.headerField("Location");
    if (!location)
        return std::nullopt;
    auto target = fnd::URL::parse(*location, from);
    if (!target || (target->scheme() != "http" && target->scheme() != "https") || target->host().empty())
        return std::nullopt;
    return target;
}

RedirectChange redirectChange(int status, const std::string& method, const fnd::URL& from, const fnd::URL& to)
{
    RedirectChange change;
    change.becomesGET = status == 303 ? method != "HEAD" : (status == 301 || status == 302) && method == "POST";
    change.leavesOrigin =
        to.scheme() != from.scheme() || to.host() != from.host() || to.effectivePort() != from.effectivePort();
    return change;
}

void applyRedirectChange(const RedirectChange& change, std::string& method, HTTPHeaderFields& fields)
{
    if (change.becomesGET) {
        method = "GET";
        fields.remove("Content-Type");
        fields.remove("Content-Length");
    }
    if (change.leavesOrigin) {
        // Credentials meant for one server are not handed to another.
        fields.remove("Authorization");
        fields.remove("Cookie");
    }
    fields.remove("Host");
}

}  // namespace net
