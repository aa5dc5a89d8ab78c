#include "network/RequestFailure.h"

#include "network/URLErrors.h"

#include "foundation/Log.h"

#include <algorithm>
#include <array>
#include <cctype>

namespace net {

namespace {

// Parts of a parameter name that mark its value as a credential.
constexpr std::array<std::string_view, 12> kCredentialNameParts = {
    "token", "secret", "key", "sig", "pass", "auth", "verif", "frob", "session", "code", "cvv", "ccnum"};

bool namesACredential(std::string_view encodedName)
{
    std::string name = fnd::percentDecode(encodedName).value_or(std::string(encodedName));
    std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    return std::any_of(kCredentialNameParts.begin(), kCredentialNameParts.end(),
                       [&](std::string_view part) { return name.find(part) != std::string::npos; });
}

std::string hostOf(const fnd::URL& url)
{
    std::string host = url.hostForAuthority();
    if (url.port())
        host += ":" + std::to_string(*url.port());
    return host.empty() ? std::string("(no host)") : host;
}

}  // namespace

std::string loggablePath(const fnd::URL& url)
{
    std::string path = url.path().empty() ? std::string("/") : url.path();
    if (!url.query())
        return path;
    std::string kept;
    std::string_view query = *url.query();
    while (!query.empty()) {
        const size_t end = std::min(query.find('&'), query.size());
        const std::string_view pair = query.substr(0, end);
        query.remove_prefix(std::min(end + 1, query.size()));
        if (pair.empty() || namesACredential(pair.substr(0, pair.find('='))))
            continue;
        kept += (kept.empty() ? "?" : "&") + std::string(pair);
    }
    return path + kept;
}

std::string requestFailureCause(const fnd::Error& error)
{
    std::string cause = error.localizedDescription() + " (" + error.domain + " " + std::to_string(error.code);
    // Beneath it: a URL loading error's stream error as "<domain> <code>",
    // or another client's whole error as a dictionary.
    const fnd::Value& underlying = error.userInfo[kURLErrorUnderlyingErrorKey];
    if (underlying.isString() && !underlying.string().empty()) {
        cause += "; " + underlying.string();
    } else if (underlying.isDictionary() && underlying["domain"].isString()) {
        cause += "; " + underlying["domain"].string() + " " + std::to_string(underlying["code"].integerValue());
        const fnd::Value& text = underlying["userInfo"][fnd::Error::kLocalizedDescriptionKey];
        if (text.isString() && !text.string().empty())
            cause += ": " + text.string();
    }
    return cause + ")";
}

bool requestMayHaveReachedServer(const fnd::Error& error)
{
    if (error.domain != kURLErrorDomain)
        return true;
    switch (error.code) {
    case kURLErrorCancelled:
    case kURLErrorBadURL:
    case kURLErrorUnsupportedURL:
    case kURLErrorCannotFindHost:
    case kURLErrorCannotConnectToHost:
    case kURLErrorSecureConnectionFailed:
    case kURLErrorServerCertificateUntrusted: return false;
    default: return true;
    }
}

std::string requestFailureCause(int httpStatus) { return "HTTP status " + std::to_string(httpStatus); }

void logRequestFailure(std::string_view service, const fnd::URL& url, std::string_view cause)
{
    fnd::log(std::string(service) + " request failed: " + hostOf(url) + " " + loggablePath(url) + ": " +
             std::string(cause));
}

void logRequestFailure(std::string_view service, std::string_view url, std::string_view cause)
{
    if (const auto parsed = fnd::URL::parse(url)) {
        logRequestFailure(service, *parsed, cause);
        return;
    }
    fnd::log(std::string(service) + " request failed: an unusable address: " + std::string(cause));
}

}  // namespace net
