#include "network/URLConnection.h"

#include "network/ContentDecoder.h"
#include "network/HTTPCookie.h"
#include "network/HTTPCookieStorage.h"
#include "network/HTTPReadStream.h"
#include "network/NetworkErrors.h"
#include "network/PACFetch.h"
#include "network/ProxySettings.h"
#include "network/Redirect.h"
#include "network/Resolver.h"
#include "network/URLErrors.h"

#include "foundation/Thread.h"

namespace net {

namespace {

std::mutex& injectionMutex()
{
    static std::mutex mutex;
    return mutex;
}
// Never destroyed, like the system resolver: connections are made on
// workers that may still run while the process exits.
std::shared_ptr<Resolver>& injectedResolver()
{
    static auto* const resolver = new std::shared_ptr<Resolver>;
    return *resolver;
}
std::shared_ptr<ProxySettings>& injectedProxySettings()
{
    static auto* const settings = new std::shared_ptr<ProxySettings>;
    return *settings;
}

// The request's body stream, which the request shares with its copies, as
// the one stream the transport takes.
class SharedBodyStream final : public fnd::InputStream {
public:
    explicit SharedBodyStream(std::shared_ptr<fnd::InputStream> stream) : stream_(std::move(stream)) {}
    bool open() override { return mirror(stream_->open()); }
    ssize_t read(uint8_t* buffer, size_t maxLength) override { return mirror(stream_->read(buffer, maxLength)); }
    bool hasBytesAvailable() const override { return stream_->hasBytesAvailable(); }
    void close() override
    {
        stream_->close();
        mirror(0);
    }

private:
    template <class T>
    T mirror(T result)
    {
        status_ = static_cast<Status>(stream_->status());
        error_ = stream_->error();
        return result;
    }
    std::shared_ptr<fnd::InputStream> stream_;
};

// What a synchronous load gathers.
class Collector final : public URLConnectionDelegate {
public:
    explicit Collector(std::optional<size_t> maxBodyBytes) : maxBodyBytes_(maxBodyBytes) {}
    void connectionDidReceiveResponse(URLConnection&, const HTTPURLResponse& response) override
    {
        result.response = response;
        result.data.clear();
    }
    void connectionDidReceiveData(URLConnection& connection, const fnd::Data& data) override
    {
        if (done)
            return;
        if (maxBodyBytes_ && result.data.size() + data.size() > *maxBodyBytes_) {
            // Cut off here rather than buffering whatever the peer sends.
            connection.cancel();
            result.data.clear();
            result.error = urlError(kURLErrorDataLengthExceedsMaximum,
                                    "the response body is longer than " + std::to_string(*maxBodyBytes_) + " bytes",
                                    connection.originalRequest().url());
            done = true;
            return;
        }
        result.data.insert(result.data.end(), data.begin(), data.end());
    }
    void connectionDidFinishLoading(URLConnection&) override { done = true; }
    void connectionDidFailWithError(URLConnection&, const fnd::Error& error) override
    {
        result.error = error;
        done = true;
    }

    URLConnection::SynchronousResult result;
    bool done = false;

private:
    const std::optional<size_t> maxBodyBytes_;
};

}  // namespace

void URLConnection::setResolver(std::shared_ptr<Resolver> resolver)
{
    std::lock_guard lock(injectionMutex());
    injectedResolver() = std::move(resolver);
}

void URLConnection::setProxySettings(std::shared_ptr<ProxySettings> settings)
{
    std::lock_guard lock(injectionMutex());
    injectedProxySettings() = std::move(settings);
}

std::shared_ptr<URLConnection> URLConnection::connectionWithRequest(const URLRequest& request,
                                                                    std::shared_ptr<URLConnectionDelegate> delegate)
{
    auto& loop = fnd::RunLoop::current();
    auto connection = std::shared_ptr<URLConnection>(
        new URLConnection(request, std::move(delegate), loop, std::string(fnd::kDefaultRunLoopMode), false));
    connection->start();
    return connection;
}

URLConnection::SynchronousResult URLConnection::sendSynchronousRequest(const URLRequest& request)
{
    return sendSynchronously(request, false);
}

URLConnection::SynchronousResult URLConnection::sendSynchronousRequest(const URLRequest& request, size_t maxBodyBytes)
{
    return sendSynchronously(request, false, maxBodyBytes);
}

URLConnection::SynchronousResult URLConnection::sendSynchronousRequestWithoutProxy(const URLRequest& request)
{
    return sendSynchronously(request, true);
}

URLConnection::SynchronousResult
URLConnection::sendSynchronousRequestWithoutProxy(const URLRequest& request, size_t maxBodyBytes, SynchronousStop& stop)
{
    return sendSynchronously(request, true, maxBodyBytes, &stop);
}

void URLConnection::SynchronousStop::stop()
{
    std::shared_ptr<URLConnection> connection;
    {
        std::lock_guard lock(mutex_);
        stopped_ = true;
        connection = connection_.lock();
    }
    // The cancel posts the connection's release to its loop, which wakes
    // the waiting call.
    if (connection)
        connection->cancel();
}

bool URLConnection::SynchronousStop::stopped() const
{
    std::lock_guard lock(mutex_);
    return stopped_;
}

URLConnection::SynchronousResult URLConnection::sendSynchronously(const URLRequest& request, bool direct,
                                                                  std::optional<size_t> maxBodyBytes,
                                                                  SynchronousStop* stop)
{
    auto collector = std::make_shared<Collector>(maxBodyBytes);
    auto& loop = fnd::RunLoop::current();
    auto connection = std::shared_ptr<URLConnection>(
        new URLConnection(request, collector, loop, std::string(kSynchronousRunLoopMode), direct));
    connection->start();
    if (stop) {
        bool stoppedAlready;
        {
            std::lock_guard lock(stop->mutex_);
            stoppedAlready = stop->stopped_;
            stop->connection_ = connection;
        }
        if (stoppedAlready)
            connection->cancel();
    }
    auto ended = [&] { return collector->done || (stop && stop->stopped()); };
    // No limit of its own: the request's inactivity time-out ends the load.
    // A stop() meant for an outer run ends one wait only, not the load.
    while (!ended())
        loop.runUntil(ended, 3600, kSynchronousRunLoopMode);
    // One more turn lets the connection close its stream and go.
    loop.runOnce(0, kSynchronousRunLoopMode);
    if (!collector->done) {
        collector->result.response.reset();
        collector->result.data.clear();
        collector->result.error = urlError(kURLErrorCancelled, "the load was stopped", request.url());
    }
    return std::move(collector->result);
}

URLConnection::URLConnection(const URLRequest& request, std::shared_ptr<URLConnectionDelegate> delegate,
                             fnd::RunLoop& loop, std::string mode, bool direct)
    : original_(request), request_(request), loop_(loop.weak_from_this()), mode_(std::move(mode)), direct_(direct),
      delegate_(std::move(delegate))
{
    std::lock_guard lock(injectionMutex());
    resolver_ = injectedResolver() ? injectedResolver() : Resolver::system();
    proxySettings_ = injectedProxySettings() ? injectedProxySettings() : ProxySettings::system();
}

URLConnection::~URLConnection()
{
    if (stream_)
        stream_->close();
}

void URLConnection::start()
{
    self_ = shared_from_this();
    // The first step runs on a turn of the loop, so that no delegate call
    // comes before the creator has the connection in hand.
    if (auto loop = loop_.lock())
        loop->post([self = self_] { self->beginHop(); }, mode_);
}

template <class Call>
void URLConnection::notify(Call call, bool ending)
{
    auto keepAlive = shared_from_this();
    std::lock_guard lock(callbackMutex_);
    if (ended_)
        return;
    if (!ending) {
        if (delegate_)
            call(*delegate_);
        return;
    }
    ended_ = true;
    // Released even when the delegate raises: the load would otherwise keep
    // itself and its delegate alive for good.
    struct EndLoadOnExit {
        URLConnection& connection;
        ~EndLoadOnExit() { connection.endLoad(); }
    } endLoadOnExit{*this};
    if (delegate_)
        call(*delegate_);
}

void URLConnection::cancel()
{
    std::lock_guard lock(callbackMutex_);
    if (ended_)
        return;
    ended_ = true;
    endLoad();
}

void URLConnection::endLoad()
{
    if (pacLookup_)
        pacLookup_->cancel();
    // The stream and the time-out belong to the loop's thread: they are let
    // go there, on a later turn (never from inside the stream's own call).
    auto self = std::move(self_);
    delegate_.reset();
    if (auto loop = loop_.lock())
        loop->post([self] { self->release(); }, mode_);
}

void URLConnection::release()
{
    if (stream_)
        stream_->close();
    stream_.reset();
    auto loop = loop_.lock();
    if (loop && timeoutCall_)
        loop->cancelPerform(timeoutCall_);
    timeoutCall_ = 0;
}

void URLConnection::retireStream()
{
    if (!stream_)
        return;
    auto old = std::move(stream_);
    if (auto loop = loop_.lock())
        loop->post([old] { old->close(); }, mode_);
}

void URLConnection::fail(const fnd::Error& error)
{
    notify([&](URLConnectionDelegate& delegate) { delegate.connectionDidFailWithError(*this, error); }, true);
}

void URLConnection::beginHop()
{
    ++hop_;
    headerHandled_ = false;
    decoder_.reset();
    response_.reset();
    const auto& url = request_.url();
    if (!url || !url->isAbsolute())
        return fail(urlError(kURLErrorBadURL, "the URL is not one a request can be sent to", url));
    if (url->scheme() != "http" && url->scheme() != "https")
        return fail(urlError(kURLErrorUnsupportedURL, "only http and https URLs are loaded", url));
    if (url->host().empty())
        return fail(urlError(kURLErrorBadURL, "the URL names no host", url));
    touch();
    scheduleTimeoutCheck(timeoutInterval());
    if (direct_)
        return openStream(ProxyEntry::direct());
    auto proxies = proxySettings_->proxiesForURL(*url);
    if (proxies.empty())
        return openStream(ProxyEntry::direct());
    if (proxies.front().pacURL)
        return lookUpPAC(*proxies.front().pacURL);
    openStream(proxies.front());
}

void URLConnection::lookUpPAC(const std::string& pacURL)
{
    auto script = fnd::URL::parse(pacURL);
    if (!script)
        return openStream(ProxyEntry::direct());
    // The answer comes back to this loop, where a connection that has moved
    // on ignores it. A script that fails or is stopped costs this load its
    // proxy, not the load: it goes direct (PACLookup's rule).
    auto loop = loop_.lock();
    if (!loop)
        return;
    std::weak_ptr<URLConnection> weakSelf = weak_from_this();
    std::lock_guard lock(callbackMutex_);
    if (ended_)
        return;
    if (pacLookup_)
        pacLookup_->cancel();
    pacLookup_ = PACLookup::start(*request_.url(), *script, resolver_, *loop, mode_,
                                  [weakSelf, hop = hop_](std::vector<ProxyEntry> proxies) {
                                      auto self = weakSelf.lock();
                                      if (!self || self->hop_ != hop || self->stream_)
                                          return;
                                      self->openStream(proxies.empty() ? ProxyEntry::direct() : proxies.front());
                                  });
}

void URLConnection::openStream(const ProxyEntry& proxy)
{
    {
        std::lock_guard lock(callbackMutex_);
        if (ended_)
            return;
    }
    const fnd::URL& url = *request_.url();
    auto message = HTTPMessage::request(request_.HTTPMethod(), url);
    if (!message)
        return fail(urlErrorForStreamError(message.error(), url));
    for (const auto& [name, value] : request_.allHTTPHeaderFields().all())
        message->headerFields().add(name, value);
    // Automatic fields go on the wire only, never into the request the
    // next hop starts from (a redirect computes its own cookies).
    if (request_.HTTPShouldHandleCookies() && !message->headerFields().contains("Cookie")) {
        auto cookies = HTTPCookieStorage::sharedHTTPCookieStorage().cookiesForURL(url);
        if (auto header = HTTPCookie::requestHeaderFieldsWithCookies(cookies).value("Cookie"))
            message->setHeaderField("Cookie", *header);
    }
    if (!message->headerFields().contains("Accept-Encoding"))
        message->setHeaderField("Accept-Encoding", "gzip");
    std::unique_ptr<fnd::InputStream> body;
    if (request_.HTTPBodyStream())
        body = std::make_unique<SharedBodyStream>(request_.HTTPBodyStream());
    else
        message->setBody(request_.HTTPBody());

    stream_ = HTTPReadStream::create(std::move(message.value()), std::move(body));
    stream_->setResolver(resolver_);
    stream_->setProxy(proxy);
    std::weak_ptr<URLConnection> weakSelf = weak_from_this();
    HTTPReadStream* identity = stream_.get();
    stream_->setClient(kStreamEventOpenCompleted | kStreamEventHasBytesAvailable | kStreamEventErrorOccurred |
                           kStreamEventEndEncountered,
                       [weakSelf, identity](unsigned event) {
                           if (auto self = weakSelf.lock())
                               self->streamEvent(identity, event);
                       });
    if (auto loop = loop_.lock())
        stream_->scheduleInRunLoop(*loop, mode_);
    stream_->open();
}

void URLConnection::streamEvent(HTTPReadStream* stream, unsigned event)
{
    if (stream != stream_.get())
        return;  // a stream left behind by a redirect, closing
    {
        std::lock_guard lock(callbackMutex_);
        if (ended_)
            return;
    }
    auto keepAlive = shared_from_this();
    auto current = stream_;  // stays whole for this call, whatever a delegate does
    touch();
    if (!headerHandled_ && current->responseHeader() && handleHeader())
        return;
    if (event == kStreamEventHasBytesAvailable)
        readBody();
    else if (event == kStreamEventErrorOccurred)
        fail(urlErrorForStreamError(current->error().value_or(connectionLost("the stream failed")), request_.url()));
    else if (event == kStreamEventEndEncountered) {
        readBody();
        finishLoading();
    }
}

bool URLConnection::handleHeader()
{
    headerHandled_ = true;
    auto header = *stream_->responseHeader();
    const fnd::URL url = *request_.url();
    if (request_.HTTPShouldHandleCookies()) {
        auto cookies = HTTPCookie::cookiesWithResponseHeaderFields(header.headerFields(), url);
        if (!cookies.empty())
            HTTPCookieStorage::sharedHTTPCookieStorage().setCookies(cookies, url);
    }

    if (auto target = redirectTarget(header, url)) {
        if (redirects_ >= HTTPReadStream::kMaxRedirects) {
            fail(urlError(kURLErrorHTTPTooManyRedirects, "more than 10 redirects", url));
            return true;
        }
        int status = header.statusCode();
        auto change = redirectChange(status, request_.HTTPMethod(), url, *target);
        if ((status == 307 || status == 308) && request_.HTTPBodyStream()) {
            fail(urlError(kURLErrorRequestBodyStreamExhausted,
                          "a " + std::to_string(status) + " redirect needs the streamed body sent again", url));
            return true;
        }
        URLRequest next = request_;
        std::string method = next.HTTPMethod();
        applyRedirectChange(change, method, next.allHTTPHeaderFields());
        next.setHTTPMethod(std::move(method));
        if (change.becomesGET)
            next.setHTTPBody({});
        next.setURL(*target);
        auto redirectResponse = HTTPURLResponse::fromHeader(url, header, false);
        std::optional<URLRequest> answer = next;
        notify([&](URLConnectionDelegate& delegate) {
            answer = delegate.connectionWillSendRequest(*this, next, redirectResponse);
        });
        {
            std::lock_guard lock(callbackMutex_);
            if (ended_)
                return true;
        }
        if (answer) {
            request_ = std::move(*answer);
            ++redirects_;
            retireStream();
            beginHop();
            return true;
        }
        // No answer: the redirect response is the load's answer.
    }

    if (auto encoding = header.headerField("Content-Encoding"))
        decoder_ = ContentDecoder::forEncoding(*encoding);
    response_ = HTTPURLResponse::fromHeader(url, header, decoder_ != nullptr);
    notify([&](URLConnectionDelegate& delegate) { delegate.connectionDidReceiveResponse(*this, *response_); });
    return false;
}

void URLConnection::readBody()
{
    uint8_t buffer[16384];
    for (;;) {
        {
            std::lock_guard lock(callbackMutex_);
            if (ended_ || !stream_)
                return;
        }
        ssize_t count = stream_->read(buffer, sizeof buffer);
        if (count <= 0)
            return;
        if (!decoder_) {
            deliverBody(buffer, static_cast<size_t>(count));
            continue;
        }
        auto problem = decoder_->decode(buffer, static_cast<size_t>(count),
                                        [&](const uint8_t* bytes, size_t size) { deliverBody(bytes, size); });
        if (problem)
            return fail(urlError(kURLErrorCannotDecodeContentData, *problem, request_.url()));
    }
}

void URLConnection::deliverBody(const uint8_t* bytes, size_t size)
{
    fnd::Data data(bytes, bytes + size);
    notify([&](URLConnectionDelegate& delegate) { delegate.connectionDidReceiveData(*this, data); });
}

void URLConnection::finishLoading()
{
    if (decoder_) {
        if (auto problem = decoder_->finish())
            return fail(urlError(kURLErrorCannotDecodeContentData, *problem, request_.url()));
    }
    if (!response_) {
        return fail(urlError(kURLErrorNetworkConnectionLost, "the connection ended before a response", request_.url()));
    }
    notify([&](URLConnectionDelegate& delegate) { delegate.connectionWillCacheResponse(*this, *response_); });
    notify([&](URLConnectionDelegate& delegate) { delegate.connectionDidFinishLoading(*this); }, true);
}

void URLConnection::touch()
{
    if (auto loop = loop_.lock())
        lastActivity_ = loop->now();
}

void URLConnection::scheduleTimeoutCheck(double delay)
{
    auto loop = loop_.lock();
    if (!loop)
        return;
    if (timeoutCall_)
        loop->cancelPerform(timeoutCall_);
    std::weak_ptr<URLConnection> weakSelf = weak_from_this();
    timeoutCall_ = loop->performAfterDelay(
        delay,
        [weakSelf] {
            if (auto self = weakSelf.lock())
                self->checkTimeout();
        },
        this, "timeout", mode_);
}

double URLConnection::timeoutInterval() const
{
    return request_.timeoutInterval() > 0 ? request_.timeoutInterval() : URLRequest::kDefaultTimeoutInterval;
}

void URLConnection::checkTimeout()
{
    timeoutCall_ = 0;
    auto loop = loop_.lock();
    if (!loop)
        return;
    double interval = timeoutInterval();
    double quiet = loop->now() - lastActivity_;
    if (quiet >= interval)
        return fail(urlError(kURLErrorTimedOut, "the request timed out", request_.url()));
    scheduleTimeoutCheck(interval - quiet);
}

}  // namespace net
