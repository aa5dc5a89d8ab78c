#include "webclient/WCReadStream.h"

#include "network/HTTPReadStream.h"

namespace {

class PlatformReadStream final : public WCReadStream {
public:
    explicit PlatformReadStream(std::shared_ptr<net::HTTPReadStream> stream) : stream_(std::move(stream)) {}

    void setValidatesCertificateChain(bool validates) override { stream_->setValidatesCertificateChain(validates); }
    void setShouldPersistConnection(bool persist) override { stream_->setShouldPersistConnection(persist); }
    void setConnectionID(int64_t id) override { stream_->setConnectionID(id); }
    void setProxy(net::ProxyEntry proxy) override { stream_->setProxy(std::move(proxy)); }
    void setClient(unsigned events, Client client) override { stream_->setClient(events, std::move(client)); }
    void scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode) override
    {
        stream_->scheduleInRunLoop(loop, mode);
    }
    void unscheduleFromRunLoop(fnd::RunLoop& loop, std::string_view mode) override
    {
        stream_->unscheduleFromRunLoop(loop, mode);
    }
    bool open() override { return stream_->open(); }
    bool hasBytesAvailable() const override { return stream_->hasBytesAvailable(); }
    ssize_t read(uint8_t* buffer, size_t size) override { return stream_->read(buffer, size); }
    std::optional<fnd::Error> error() const override { return stream_->error(); }
    std::optional<net::HTTPMessage> responseHeader() const override { return stream_->responseHeader(); }
    uint64_t bodyBytesWritten() const override { return stream_->bodyBytesWritten(); }
    void close() override { stream_->close(); }

private:
    std::shared_ptr<net::HTTPReadStream> stream_;
};

}  // namespace

std::shared_ptr<WCReadStream> makePlatformReadStream(net::HTTPMessage request, std::unique_ptr<fnd::InputStream> body,
                                                     std::shared_ptr<net::Resolver> resolver)
{
    auto stream = net::HTTPReadStream::create(std::move(request), std::move(body));
    if (resolver)
        stream->setResolver(std::move(resolver));
    return std::make_shared<PlatformReadStream>(std::move(stream));
}

WCReadStreamFactory platformReadStreamFactory()
{
    return [](net::HTTPMessage request, std::unique_ptr<fnd::InputStream> body) {
        return makePlatformReadStream(std::move(request), std::move(body));
    };
}
