// What a response's header decides: status, challenge, text encoding,
// cookies, redirects, expected length and keep-alive; and the Cookie header.
#include "webclient/WCHTTPRequest.h"

#include "webclient/WCHTTPRequestErrors.h"
#include "webclient/WCHTTPRequestShared.h"

#include "foundation/StringUtils.h"
#include "network/HTTPCookieStorage.h"

#include <algorithm>
#include <cstdlib>
#include <iconv.h>

namespace {

constexpr int32_t kRequestMaximumRedirects = 5;

// Whether iconv knows the character set of that IANA name.
bool isKnownResponseCharset(const std::string& name)
{
    iconv_t converter = iconv_open("UTF-8", name.c_str());
    if (converter == reinterpret_cast<iconv_t>(-1))
        return false;
    iconv_close(converter);
    return true;
}

// The integer after `key` in `text` (0 when the key is missing or no number follows).
long long responseKeepAliveParameter(const std::string& text, const std::string& key)
{
    auto at = text.find(key);
    if (at == std::string::npos)
        return 0;
    return std::strtoll(text.c_str() + at + key.size(), nullptr, 10);
}

bool sameRequestOrigin(const fnd::URL& a, const fnd::URL& b)
{
    return a.scheme() == b.scheme() && fnd::lowercaseString(a.host()) == fnd::lowercaseString(b.host()) &&
        a.effectivePort() == b.effectivePort();
}

}  // namespace

void WCHTTPRequest::readResponseHeaders()
{
    setAuthenticationNeeded(0);
    auto stream = readStream();
    auto header = stream ? stream->responseHeader() : std::nullopt;
    if (!header || !header->isHeaderComplete())
        return;
    setResponseHeaders(header->headerFields());
    setResponseStatusCode(header->statusCode());
    setResponseStatusMessage(header->statusLine());
    if (useCachedDataAfterResponseHeaders())
        return;
    if (header->statusCode() == 401)
        setAuthenticationNeeded(1);
    else if (header->statusCode() == 407)
        setAuthenticationNeeded(2);
    parseStringEncodingFromHeaders();
    storePresetCredentialsIfAccepted(header->statusCode());

    const fnd::URL here = *url();
    auto cookies = net::HTTPCookie::cookiesWithResponseHeaderFields(header->headerFields(), here);
    setResponseCookies(cookies);
    if (useCookiePersistence() && !cookies.empty()) {
        net::HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(cookies, here);
        for (const auto& cookie : cookies)
            addSessionCookie(cookie);
    }

    const int status = header->statusCode();
    auto location = header->headerField("Location");
    if (shouldRedirect() && location && (status == 301 || status == 302 || status == 303 || status == 307)) {
        // A Location that does not parse leaves a request that cannot be
        // made: the next attempt fails with "bad url".
        auto target = fnd::URL::parse(*location, here);
        prepareRedirect(target.value_or(fnd::URL{}), status);
    } else {
        readContentLength(*header);
    }
    if (shouldAttemptPersistentConnection())
        applyKeepAlive(*header);
    requestReceivedResponseHeaders();
}

void WCHTTPRequest::prepareRedirect(const fnd::URL& target, int status)
{
    const fnd::URL leaving = *url();
    const bool keepsMethod = status == 307 || (shouldUseRFC2616RedirectBehaviour() && status != 303);
    const bool crossOrigin = !sameRequestOrigin(leaving, target);
    if (keepsMethod) {
        // Method, body and headers go again, with the Cookie header made
        // anew. Credentials and cookies of the origin being left never
        // follow the request to another origin: there it sends its own.
        std::lock_guard guard(propertyMutex_);
        if (requestHeaders_) {
            requestHeaders_->remove("Cookie");
            if (crossOrigin)
                requestHeaders_->remove("Authorization");
        }
        requestCookies_.clear();
    } else {
        setRequestMethod("GET");
        setPostBody(nullptr);
        setPostLength(0);
        auto headers = requestHeaders();
        net::HTTPHeaderFields kept;
        if (auto agent = headers ? headers->value("User-Agent") : std::nullopt)
            kept.set("User-Agent", *agent);
        setRequestHeaders(kept);
        setHaveBuiltRequestHeaders(false);
    }
    // The validators were of the copy stored for the address being left;
    // the next attempt adds those of the target's own copy.
    dropCacheValidators();
    if (keepsMethod && !crossOrigin)
        applyCookieHeader();
    setURL(target);
    setNeedsRedirect(true);
    setRequestCookies({});
    if (keepsMethod && crossOrigin) {
        applyCookieHeader();
        setRequestCookies({});
    }
}

void WCHTTPRequest::readContentLength(const net::HTTPMessage& header)
{
    auto main = mainRequest().lock();
    auto target = main ? main : self();
    const std::optional<uint64_t> length = header.contentLength();
    const bool sizesFollow = showAccurateProgress() && shouldResetDownloadProgress();
    // A HEAD request's 20 bytes are the gzip form of an empty body: the
    // size is not known, the main request counts itself as one unit.
    if (main && allowCompressedResponse() && sizesFollow && length == 20) {
        main->setShowAccurateProgress(false);
        main->incrementDownloadSizeBy(1);
        return;
    }
    if (length) {
        target->setContentLength(*length);
        if (sizesFollow)
            target->incrementDownloadSizeBy(static_cast<int64_t>(*length + target->partialDownloadSize()));
        return;
    }
    if (sizesFollow) {
        target->setShowAccurateProgress(false);
        target->incrementDownloadSizeBy(1);
    }
}

void WCHTTPRequest::applyKeepAlive(const net::HTTPMessage& header)
{
    const std::string connection = fnd::lowercaseString(header.headerField("Connection").value_or(""));
    if ((header.version() == net::kHTTPVersion1_0 && connection != "keep-alive") || connection == "close")
        return;
    if (auto keepAlive = header.headerField("Keep-Alive")) {
        const long long timeout = responseKeepAliveParameter(*keepAlive, "timeout=");
        const long long maximum = responseKeepAliveParameter(*keepAlive, "max=");
        if (maximum > 5) {
            setConnectionCanBeReused(true);
            setPersistentConnectionTimeoutSeconds(static_cast<double>(timeout));
        }
        return;
    }
    setConnectionCanBeReused(true);
}

void WCHTTPRequest::parseStringEncodingFromHeaders()
{
    std::string encoding = defaultResponseEncoding();
    auto headers = responseHeaders();
    if (auto contentType = headers ? headers->value("Content-Type") : std::nullopt) {
        auto at = contentType->find("charset=");
        if (at != std::string::npos && at > 0) {
            const size_t start = at + std::string_view("charset=").size();
            const size_t end = contentType->find(';', start);
            std::string name = contentType->substr(start, end == std::string::npos ? std::string::npos : end - start);
            if (!name.empty() && isKnownResponseCharset(name))
                encoding = name;
        }
    }
    setResponseEncoding(encoding);
}

void WCHTTPRequest::performRedirect()
{
    setComplete(true);
    setNeedsRedirect(false);
    setRedirectCount(redirectCount() + 1);
    if (redirectCount() <= kRequestMaximumRedirects) {
        main();
        return;
    }
    failWithError(WCTooMuchRedirectionError());
    setComplete(true);
}

void WCHTTPRequest::applyCookieHeader()
{
    if (useCookiePersistence())
        if (auto target = url(); target && target->isAbsolute()) {
            auto cookies = requestCookies();
            auto stored = net::HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(*target);
            cookies.insert(cookies.end(), stored.begin(), stored.end());
            setRequestCookies(cookies);
        }
    auto main = mainRequest().lock();
    const auto cookies = main ? main->requestCookies() : requestCookies();
    if (cookies.empty())
        return;
    std::string header;
    for (const auto& cookie : cookies)
        header += (header.empty() ? "" : "; ") + cookie.name() + "=" + cookie.value();
    addRequestHeader("Cookie", header);
}

// --- the session cookie list ---

std::vector<net::HTTPCookie> WCHTTPRequest::sessionCookies()
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.cookieStoreLock);
    if (!shared.sessionCookies)
        setSessionCookies(std::vector<net::HTTPCookie>{});
    return *shared.sessionCookies;
}

void WCHTTPRequest::setSessionCookies(std::optional<std::vector<net::HTTPCookie>> cookies)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.cookieStoreLock);
    if (shared.sessionCookies)
        for (const auto& cookie : *shared.sessionCookies)
            net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(cookie);
    shared.sessionCookies = std::move(cookies);
}

void WCHTTPRequest::addSessionCookie(const net::HTTPCookie& cookie)
{
    auto& shared = WCHTTPRequestShared::get();
    std::lock_guard guard(shared.cookieStoreLock);
    if (!shared.sessionCookies)
        shared.sessionCookies.emplace();
    auto& list = *shared.sessionCookies;
    auto same =
        std::find_if(list.begin(), list.end(), [&](const net::HTTPCookie& kept) { return kept.sameIdentity(cookie); });
    if (same != list.end())
        list.erase(same);
    list.push_back(cookie);
}

fnd::Result<void> WCHTTPRequest::clearSession()
{
    setSessionCookies(std::nullopt);
    clearSessionCredentials();
    if (auto cache = defaultCache())
        return cache->clearCachedResponsesForStoragePolicy(0);
    return {};
}
