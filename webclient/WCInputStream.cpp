#include "webclient/WCInputStream.h"

#include "webclient/WCHTTPRequest.h"

#include <algorithm>

std::unique_ptr<WCInputStream> WCInputStream::inputStreamWithFileAtPath(const std::string& path,
                                                                        std::weak_ptr<WCHTTPRequest> request)
{
    return std::make_unique<WCInputStream>(fnd::InputStream::withFile(path), std::move(request));
}

std::unique_ptr<WCInputStream> WCInputStream::inputStreamWithData(const fnd::Data& data,
                                                                  std::weak_ptr<WCHTTPRequest> request)
{
    return std::make_unique<WCInputStream>(fnd::InputStream::withData(data), std::move(request));
}

WCInputStream::WCInputStream(std::shared_ptr<fnd::InputStream> stream, std::weak_ptr<WCHTTPRequest> request)
    : stream_(std::move(stream)), request_(std::move(request))
{
    takeState();
}

fnd::Lock& WCInputStream::readLock()
{
    static fnd::Lock lock("readLock");
    return lock;
}

void WCInputStream::setStream(std::shared_ptr<fnd::InputStream> stream)
{
    stream_ = std::move(stream);
    takeState();
}

void WCInputStream::takeState()
{
    status_ = stream_->status();
    error_ = stream_->error();
}

bool WCInputStream::open()
{
    const bool opened = stream_->open();
    takeState();
    return opened;
}

void WCInputStream::close()
{
    stream_->close();
    takeState();
}

ssize_t WCInputStream::read(uint8_t* buffer, size_t maxLength)
{
    size_t length = maxLength;
    {
        std::lock_guard guard(readLock());
        if (WCHTTPRequest::isBandwidthThrottled()) {
            const size_t allowance = WCHTTPRequest::maxUploadReadLength();
            if (auto request = request_.lock())
                request->performThrottling();
            length = std::min(length, std::max<size_t>(allowance, 1));
        }
        // Counted as the allowance is taken, so that two streams reading at
        // once cannot both spend it.
        WCHTTPRequest::incrementBandwidthUsedInLastSecond(static_cast<uint32_t>(length));
    }
    const ssize_t count = stream_->read(buffer, length);
    takeState();
    // What was read is what will be sent: the part of the reservation a short
    // read, the end of the file or an error left unread goes back, or the
    // throttle would wait for bytes that never go out.
    const size_t read = count > 0 ? size_t(count) : 0;
    if (read < length)
        WCHTTPRequest::returnUnusedBandwidth(static_cast<uint32_t>(length - read));
    return count;
}
