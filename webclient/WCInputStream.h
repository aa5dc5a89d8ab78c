#pragma once

#include "foundation/InputStream.h"
#include "foundation/Lock.h"

#include <memory>
#include <string>

class WCHTTPRequest;

// The body stream of a request: every operation goes to the wrapped stream,
// except that each read is first counted towards the engine's bandwidth
// figures and, while uploads are throttled, shortened to what the current
// period still allows (never below one byte, so a body always moves on).
class WCInputStream final : public fnd::InputStream {
public:
    static std::unique_ptr<WCInputStream> inputStreamWithFileAtPath(const std::string& path,
                                                                    std::weak_ptr<WCHTTPRequest> request);
    static std::unique_ptr<WCInputStream> inputStreamWithData(const fnd::Data& data,
                                                              std::weak_ptr<WCHTTPRequest> request);
    WCInputStream(std::shared_ptr<fnd::InputStream> stream, std::weak_ptr<WCHTTPRequest> request);

    // Every read of every body takes it for the throttling decision and the
    // accounting, never for the read itself.
    static fnd::Lock& readLock();

    bool open() override;
    ssize_t read(uint8_t* buffer, size_t maxLength) override;
    bool hasBytesAvailable() const override { return stream_->hasBytesAvailable(); }
    void close() override;
    std::weak_ptr<fnd::StreamDelegate> delegate() const override { return stream_->delegate(); }
    void setDelegate(std::weak_ptr<fnd::StreamDelegate> delegate) override
    {
        stream_->setDelegate(std::move(delegate));
    }
    void scheduleInRunLoop(fnd::RunLoop& loop, std::string_view mode) override
    {
        stream_->scheduleInRunLoop(loop, mode);
    }
    void removeFromRunLoop(fnd::RunLoop& loop, std::string_view mode) override
    {
        stream_->removeFromRunLoop(loop, mode);
    }
    std::optional<fnd::Value> propertyForKey(std::string_view key) const override
    {
        return stream_->propertyForKey(key);
    }
    bool setProperty(fnd::Value value, std::string_view key) override
    {
        return stream_->setProperty(std::move(value), key);
    }
    Status streamStatus() const { return stream_->status(); }
    const std::optional<fnd::Error>& streamError() const { return stream_->error(); }

    const std::shared_ptr<fnd::InputStream>& stream() const { return stream_; }
    void setStream(std::shared_ptr<fnd::InputStream> stream);
    std::weak_ptr<WCHTTPRequest> request() const { return request_; }
    void setRequest(std::weak_ptr<WCHTTPRequest> request) { request_ = std::move(request); }

private:
    // The wrapped stream's state as this stream's own, for callers that ask
    // status() and error() of the interface.
    void takeState();

    std::shared_ptr<fnd::InputStream> stream_;
    std::weak_ptr<WCHTTPRequest> request_;  // the request owns its body stream
};
