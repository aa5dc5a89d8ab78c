#include "network/StreamSignal.h"

#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

StreamSignal::StreamSignal() : fd_(eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC)) {}

StreamSignal::~StreamSignal()
{
    if (fd_ >= 0)
        ::close(fd_);
}

void StreamSignal::notify()
{
    uint64_t one = 1;
    [[maybe_unused]] auto written = ::write(fd_, &one, sizeof one);
}

void StreamSignal::drain()
{
    uint64_t count;
    [[maybe_unused]] auto read = ::read(fd_, &count, sizeof count);
}

void StreamSignal::setResolution(uint64_t generation, fnd::Result<std::vector<SocketAddress>> result)
{
    {
        std::lock_guard lock(mutex_);
        generation_ = generation;
        resolution_ = std::move(result);
    }
    notify();
}

std::optional<fnd::Result<std::vector<SocketAddress>>> StreamSignal::takeResolution(uint64_t generation)
{
    std::lock_guard lock(mutex_);
    if (generation_ != generation || !resolution_)
        return std::nullopt;
    auto result = std::move(resolution_);
    resolution_.reset();
    return result;
}

}  // namespace net
