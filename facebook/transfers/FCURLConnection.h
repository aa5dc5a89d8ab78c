#pragma once

#include "network/HTTPURLResponse.h"
#include "network/URLConnection.h"
#include "network/URLRequest.h"

#include "foundation/Error.h"
#include "foundation/URL.h"
#include "foundation/Value.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

// One HTTP transfer of the Facebook client, its reply collected in memory and
// reported through one completion. Replies of the service's content network
// (hosts under `facebook_cdn_suffixes`) that succeed are kept in the reply
// cache under the address they came from; with `skipRoundtripIfCached` a
// cached address is answered from there without a transfer, also when a
// redirect leads to it. Entries go to the "fcurl_connections" log behaviour.
//
// Made and cancelled on one thread, whose run loop the transfer runs on; the
// completion runs at most once, there (inside the creation for a cache hit).
// The transfer keeps its connection alive until it ends.
class FCURLConnection final : public net::URLConnectionDelegate, public std::enable_shared_from_this<FCURLConnection> {
public:
    // The connection, the error (failed or cancelled), the response (none
    // for a cache hit at creation) and the body (none on failure).
    using Handler = std::function<void(FCURLConnection& connection, const std::optional<fnd::Error>& error,
                                       const std::optional<net::HTTPURLResponse>& response, const fnd::Data* data)>;

    // A plain GET of `url`, answered from the cache when it holds it.
    static std::shared_ptr<FCURLConnection> connectionWithURL(const fnd::URL& url, Handler handler);
    static std::shared_ptr<FCURLConnection> connectionWithRequest(const net::URLRequest& request,
                                                                  bool skipRoundtripIfCached, Handler handler);
    FCURLConnection(const FCURLConnection&) = delete;
    FCURLConnection& operator=(const FCURLConnection&) = delete;

    // Stops the transfer; a completion not yet called is called now with
    // FacebookSDKDomain code 1. Nothing after the completion ran.
    void cancel();

    const std::shared_ptr<net::URLConnection>& connection() const { return connection_; }
    const fnd::Data& data() const { return data_; }
    unsigned loggerSerialNumber() const { return loggerSerialNumber_; }
    // Milliseconds on the creating loop's clock.
    uint64_t requestStartTime() const { return requestStartTime_; }
    const std::optional<net::HTTPURLResponse>& response() const { return response_; }
    bool skipRoundtripIfCached() const { return skipRoundtripIfCached_; }

    // Whether the URL's host lies under one of the content network's
    // suffixes, on a label boundary.
    static bool isCDNURL(const fnd::URL& url);
    // The suffixes are read from the settings once; tests read them again.
    static void resetCDNSuffixesForTesting();

    // The Content-Type of a response made for a cached redirect target.
    static constexpr const char* kCachedResponseContentType = "application/octet-stream; charset=utf8";

    // Takes the completion, logs the end and calls it; nothing when it was
    // already called.
    void invokeHandler(const std::optional<fnd::Error>& error, const std::optional<net::HTTPURLResponse>& response,
                       const fnd::Data* data);

    void connectionDidReceiveResponse(net::URLConnection& connection, const net::HTTPURLResponse& response) override;
    void connectionDidReceiveData(net::URLConnection& connection, const fnd::Data& piece) override;
    void connectionDidFinishLoading(net::URLConnection&) override;
    void connectionDidFailWithError(net::URLConnection&, const fnd::Error& error) override;
    std::optional<net::URLRequest> connectionWillSendRequest(net::URLConnection& connection,
                                                             const net::URLRequest& request,
                                                             const net::HTTPURLResponse& redirectResponse) override;

private:
    explicit FCURLConnection(bool skipRoundtripIfCached);
    // Answers from the cache when the shortcut is on and it holds `url`.
    std::shared_ptr<const fnd::Data> cachedData(const std::optional<fnd::URL>& url) const;
    void start(const net::URLRequest& request, Handler handler);
    void failWithBodyTooLarge(net::URLConnection& connection);
    void logEnd(const std::optional<fnd::Error>& error, const std::optional<net::HTTPURLResponse>& response,
                const fnd::Data* data) const;

    std::shared_ptr<net::URLConnection> connection_;
    fnd::Data data_;
    Handler handler_;
    unsigned loggerSerialNumber_ = 0;
    uint64_t requestStartTime_ = 0;
    std::optional<net::HTTPURLResponse> response_;
    const bool skipRoundtripIfCached_;
};
