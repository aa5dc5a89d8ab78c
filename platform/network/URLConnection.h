#pragma once

#include "network/HTTPURLResponse.h"
#include "network/ProxyEntry.h"
#include "network/URLRequest.h"

#include "foundation/Error.h"
#include "foundation/RunLoop.h"
#include "foundation/Thread.h"
#include "foundation/Value.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace net {

class ContentDecoder;
class HTTPReadStream;
class PACLookup;
class ProxySettings;
class Resolver;
class URLConnection;

// What a URL connection tells its delegate, on the loop and in the mode it
// runs in. Every message is optional.
class URLConnectionDelegate {
public:
    virtual ~URLConnectionDelegate() = default;
    // The response's header has arrived (for each response the load ends with).
    virtual void connectionDidReceiveResponse(URLConnection&, const HTTPURLResponse&) {}
    // A piece of the body, decoded.
    virtual void connectionDidReceiveData(URLConnection&, const fnd::Data&) {}
    virtual void connectionDidFinishLoading(URLConnection&) {}
    virtual void connectionDidFailWithError(URLConnection&, const fnd::Error&) {}
    // A redirect: the request to follow (`request` as the rules made it, or
    // another), or nothing to end the load with the redirect response itself.
    virtual std::optional<URLRequest> connectionWillSendRequest(URLConnection&, const URLRequest& request,
                                                                const HTTPURLResponse& /*redirectResponse*/)
    {
        return request;
    }
    // The load is about to finish, the moment a response would be offered to
    // a cache. There is no URL cache: nothing is stored, whatever the delegate does.
    virtual void connectionWillCacheResponse(URLConnection&, const HTTPURLResponse&) {}
};

// One load of a URL over HTTP(S), on the stream transport: system proxies
// (PAC scripts fetched and run on a worker; a script that fails or is
// stopped means direct), the trusted roots plus
// `network_ca_file`, cookies sent and stored, gzip asked for (when the
// caller set no Accept-Encoding) and decoded, redirects followed by the
// stream's rules (at most 10), the time-out an inactivity limit. Failures are
// in kURLErrorDomain (URLErrors.h).
//
// A connection starts at once on the creating thread's loop in the default
// mode, keeps itself and its delegate alive until the load ends, and calls
// its delegate only there. cancel() may come from any thread; once it has
// returned, the delegate hears nothing more.
class URLConnection : public std::enable_shared_from_this<URLConnection> {
public:
    static std::shared_ptr<URLConnection> connectionWithRequest(const URLRequest& request,
                                                                std::shared_ptr<URLConnectionDelegate> delegate);
    ~URLConnection();
    URLConnection(const URLConnection&) = delete;
    URLConnection& operator=(const URLConnection&) = delete;

    void cancel();
    const URLRequest& originalRequest() const { return original_; }

    // Loads `request` while the caller waits, on any thread (the main one
    // included): the caller's loop turns in a private mode meanwhile, so its
    // other work waits too. Redirects are followed.
    struct SynchronousResult {
        std::optional<HTTPURLResponse> response;
        fnd::Data data;
        std::optional<fnd::Error> error;
    };
    static SynchronousResult sendSynchronousRequest(const URLRequest& request);
    // The same for a body from outside that must stay small: one growing
    // past `maxBodyBytes` ends the load at once with
    // kURLErrorDataLengthExceedsMaximum and no data.
    static SynchronousResult sendSynchronousRequest(const URLRequest& request, size_t maxBodyBytes);
    // The same, never through a proxy: how a PAC script itself is fetched.
    static SynchronousResult sendSynchronousRequestWithoutProxy(const URLRequest& request);

    // Lets another thread end a synchronous load early (a request cancelled
    // while its proxy script downloads): stop() cancels the load, and the
    // waiting call returns at once with kURLErrorCancelled. A stop that comes
    // before the load begins ends it as it begins.
    class SynchronousStop {
    public:
        void stop();
        bool stopped() const;

    private:
        friend class URLConnection;
        mutable std::mutex mutex_;
        bool stopped_ = false;
        std::weak_ptr<URLConnection> connection_;
    };
    // A load without a proxy, bounded as above, that `stop` can end early.
    static SynchronousResult sendSynchronousRequestWithoutProxy(const URLRequest& request, size_t maxBodyBytes,
                                                                SynchronousStop& stop);

    // The run-loop mode synchronous loads turn the caller's loop in.
    static constexpr std::string_view kSynchronousRunLoopMode = "KestrovaURLConnectionSynchronousMode";

    // Name lookup and proxy settings of the loads started from now on;
    // null restores the system's. Tests map their own names and turn
    // proxies off.
    static void setResolver(std::shared_ptr<Resolver> resolver);
    static void setProxySettings(std::shared_ptr<ProxySettings> settings);

private:
    URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate, fnd::RunLoop& loop,
                  std::string mode, bool direct);
    static SynchronousResult sendSynchronously(const URLRequest& request, bool direct,
                                               std::optional<size_t> maxBodyBytes = {},
                                               SynchronousStop* stop = nullptr);
    void start();

    // Each hop (the request, then each redirect) on a stream of its own.
    void beginHop();
    void lookUpPAC(const std::string& pacURL);
    void openStream(const ProxyEntry& proxy);
    void streamEvent(HTTPReadStream* stream, unsigned event);
    // True when the load goes on with a new hop (a redirect was followed).
    bool handleHeader();
    void readBody();
    void deliverBody(const uint8_t* bytes, size_t size);
    void finishLoading();
    void fail(const fnd::Error& error);

    void touch();
    void scheduleTimeoutCheck(double delay);
    void checkTimeout();

    // Runs `call` with the delegate unless the load has ended; with
    // `ending`, ends it (no later call) and releases what it held.
    template <class Call>
    void notify(Call call, bool ending = false);
    void retireStream();
    void endLoad();
    void release();
    double timeoutInterval() const;

    URLRequest original_;
    URLRequest request_;  // the current hop's, as the caller and the redirect rules made it
    std::weak_ptr<fnd::RunLoop> loop_;
    const std::string mode_;
    const bool direct_;  // a PAC script's own fetch: never through a proxy
    std::shared_ptr<Resolver> resolver_;
    std::shared_ptr<ProxySettings> proxySettings_;

    // The loop's thread only.
    std::shared_ptr<HTTPReadStream> stream_;
    std::unique_ptr<ContentDecoder> decoder_;
    std::optional<HTTPURLResponse> response_;
    bool headerHandled_ = false;
    int redirects_ = 0;
    uint64_t hop_ = 0;  // tells a late PAC answer from the current one
    double lastActivity_ = 0;
    fnd::RunLoop::CallId timeoutCall_ = 0;

    // Taken around every delegate call and by cancel(), so that no call
    // begins after cancel() returned. Recursive: a delegate may cancel
    // from inside a call.
    std::recursive_mutex callbackMutex_;
    bool ended_ = false;
    // The current hop's PAC lookup, cancelled when the load ends or moves
    // on, so that its download and evaluation stop too.
    std::shared_ptr<PACLookup> pacLookup_;
    std::shared_ptr<URLConnectionDelegate> delegate_;
    std::shared_ptr<URLConnection> self_;  // the load keeps its connection alive
};

}  // namespace net
