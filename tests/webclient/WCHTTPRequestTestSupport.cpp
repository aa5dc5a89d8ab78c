#include "WCHTTPRequestTestSupport.h"

#include "foundation/StringUtils.h"
#include "network/CredentialStorage.h"
#include "network/HTTPCookieStorage.h"
#include "network/ProxySettings.h"
#include "support/SettingsFile.h"

namespace wc_request_test {

testing_support::NginxServer& nginx()
{
    static auto server = testing_support::NginxServer::start();
    return *server;
}

fnd::URL url(const std::string& text)
{
    auto parsed = fnd::URL::parse(text);
    EXPECT_TRUE(parsed) << text;
    return parsed.value_or(fnd::URL{});
}

std::string httpURL(const std::string& path, const std::string& host)
{
    return "http://" + host + ":" + std::to_string(nginx().http) + path;
}

std::string httpsURL(const std::string& path, const std::string& host)
{
    return "https://" + host + ":" + std::to_string(nginx().https) + path;
}

void StreamLog::add(std::string line)
{
    std::lock_guard guard(mutex_);
    lines_.push_back(std::move(line));
}

std::vector<std::string> StreamLog::lines() const
{
    std::lock_guard guard(mutex_);
    return lines_;
}

std::vector<net::ProxyEntry> StreamLog::proxies() const
{
    std::lock_guard guard(mutex_);
    return proxies_;
}

void StreamLog::addProxy(net::ProxyEntry proxy)
{
    std::lock_guard guard(mutex_);
    proxies_.push_back(std::move(proxy));
}

namespace {

// A platform stream that notes what the engine does with it.
class LoggedStream final : public WCReadStream {
public:
    LoggedStream(std::shared_ptr<WCReadStream> inner, std::shared_ptr<StreamLog> log, int number)
        : inner_(std::move(inner)), log_(std::move(log)), number_(std::to_string(number))
    {
    }
    void setValidatesCertificateChain(bool validates) override { inner_->setValidatesCertificateChain(validates); }
    void setShouldPersistConnection(bool persist) override { inner_->setShouldPersistConnection(persist); }
    void setConnectionID(int64_t id) override
    {
        log_->add("id " + number_ + " " + std::to_string(id));
        inner_->setConnectionID(id);
    }
    void setProxy(net::ProxyEntry proxy) override
    {
        log_->addProxy(proxy);
        inner_->setProxy(std::move(proxy));
    }
    void setClient(unsigned events, Client client) override { inner_->setClient(events, std::move(client)); }
    void scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode) override
    {
        inner_->scheduleInRunLoop(loop, mode);
    }
    void unscheduleFromRunLoop(fnd::RunLoop& loop, std::string_view mode) override
    {
        inner_->unscheduleFromRunLoop(loop, mode);
    }
    bool open() override
    {
        log_->add("open " + number_);
        return inner_->open();
    }
    bool hasBytesAvailable() const override { return inner_->hasBytesAvailable(); }
    ssize_t read(uint8_t* buffer, size_t size) override
    {
        log_->add("read " + number_ + " " + std::to_string(size));
        return inner_->read(buffer, size);
    }
    std::optional<fnd::Error> error() const override { return inner_->error(); }
    std::optional<net::HTTPMessage> responseHeader() const override { return inner_->responseHeader(); }
    uint64_t bodyBytesWritten() const override { return inner_->bodyBytesWritten(); }
    void close() override
    {
        if (!closed_.exchange(true))
            log_->add("close " + number_);
        inner_->close();
    }

private:
    std::shared_ptr<WCReadStream> inner_;
    std::shared_ptr<StreamLog> log_;
    std::string number_;
    std::atomic<bool> closed_{false};
};

// Fails with its error on the loop it is scheduled on, once opened.
class FailingStream final : public WCReadStream, public std::enable_shared_from_this<FailingStream> {
public:
    explicit FailingStream(fnd::Error error) : error_(std::move(error)) {}
    void setValidatesCertificateChain(bool) override {}
    void setShouldPersistConnection(bool) override {}
    void setConnectionID(int64_t) override {}
    void setProxy(net::ProxyEntry) override {}
    void setClient(unsigned, Client client) override { client_ = std::move(client); }
    void scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode) override
    {
        loop_ = loop.shared_from_this();
        mode_ = mode;
    }
    void unscheduleFromRunLoop(fnd::RunLoop&, std::string_view) override { loop_.reset(); }
    bool open() override
    {
        if (auto loop = loop_.lock()) {
            std::weak_ptr<FailingStream> weak = shared_from_this();
            loop->post(
                [weak] {
                    if (auto self = weak.lock(); self && self->client_)
                        self->client_(8);
                },
                mode_);
        }
        return true;
    }
    bool hasBytesAvailable() const override { return false; }
    ssize_t read(uint8_t*, size_t) override { return -1; }
    std::optional<fnd::Error> error() const override { return error_; }
    std::optional<net::HTTPMessage> responseHeader() const override { return std::nullopt; }
    uint64_t bodyBytesWritten() const override { return 0; }
    void close() override { client_ = nullptr; }

private:
    fnd::Error error_;
    Client client_;
    std::weak_ptr<fnd::RunLoop> loop_;
    std::string mode_;
};

}  // namespace

WCReadStreamFactory loopbackStreams(std::shared_ptr<StreamLog> log)
{
    auto names = std::make_shared<LoopbackNames>();
    auto counter = std::make_shared<std::atomic<int>>(0);
    return [names, log, counter](net::HTTPMessage request, std::unique_ptr<fnd::InputStream> body) {
        auto stream = makePlatformReadStream(std::move(request), std::move(body), names);
        if (!log)
            return stream;
        return std::shared_ptr<WCReadStream>(std::make_shared<LoggedStream>(stream, log, ++*counter));
    };
}

WCReadStreamFactory failingStreams(fnd::Error error)
{
    return [error](net::HTTPMessage, std::unique_ptr<fnd::InputStream>) {
        return std::shared_ptr<WCReadStream>(std::make_shared<FailingStream>(error));
    };
}

void WCHTTPRequestTest::SetUp()
{
    testing_support::writeSettingsFile("network_ca_file = " + testing_support::testCertificatesFolder() + "/ca.pem\n");
    WCHTTPRequest::setReadStreamFactory(loopbackStreams());
    WCHTTPRequest::setSystemProxySettings(net::ProxySettings::fromEnvironment({}));
    WCHTTPRequest::setSessionCookies(std::nullopt);
    net::CredentialStorage::setShared(net::CredentialStorage::memory());
    for (const auto& cookie : net::HTTPCookieStorage::sharedHTTPCookieStorage().cookies())
        net::HTTPCookieStorage::sharedHTTPCookieStorage().deleteCookie(cookie);
}

void WCHTTPRequestTest::TearDown()
{
    WCHTTPRequest::setReadStreamFactory(nullptr);
    WCHTTPRequest::setSystemProxySettings(nullptr);
    // Idle records would hand a later test this one's connections.
    for (const auto& record : WCHTTPRequest::connectionPool())
        record->expires = -1e9;
    WCHTTPRequest::expirePersistentConnections();
}

WorkerRun::WorkerRun(std::shared_ptr<WCHTTPRequest> request, std::shared_ptr<fnd::Clock> clock)
    : request_(std::move(request))
{
    thread_ = fnd::Thread::detach([this, clock] {
        auto& loop = fnd::RunLoop::current();
        if (clock)
            loop.setClock(clock);
        {
            std::lock_guard guard(mutex_);
            loop_ = loop.shared_from_this();
        }
        request_->startSynchronous();
        done_ = true;
        fnd::RunLoop::main().wake();
    });
}

WorkerRun::~WorkerRun()
{
    if (!waitUntilDone())
        ADD_FAILURE() << "the worker's request never ended";
    thread_->join();
}

fnd::RunLoop& WorkerRun::loop()
{
    for (;;) {
        {
            std::lock_guard guard(mutex_);
            if (loop_)
                return *loop_;
        }
        std::this_thread::yield();
    }
}

void WorkerRun::settle()
{
    for (int pass = 0; pass < 2; ++pass) {
        auto ran = std::make_shared<std::atomic<bool>>(false);
        loop().post([ran] { *ran = true; }, kWCHTTPRequestRunLoopMode);
        ASSERT_TRUE(fnd::RunLoop::current().runUntil([&] { return ran->load() || done_.load(); }, 20));
    }
}

bool WorkerRun::waitUntilDone(double timeoutSeconds)
{
    return fnd::RunLoop::current().runUntil([&] { return done_.load(); }, timeoutSeconds);
}

std::string bodyOf(const WCHTTPRequest& request) { return request.responseString().value_or("<nil>"); }

int64_t errorCode(const WCHTTPRequest& request)
{
    auto error = request.error();
    return error ? error->code : 0;
}

std::string errorText(const WCHTTPRequest& request)
{
    auto error = request.error();
    return error ? error->localizedDescription() : std::string{};
}

}  // namespace wc_request_test
