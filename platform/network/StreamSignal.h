#pragma once

#include "foundation/Error.h"
#include "network/Resolver.h"

#include <cstdint>
#include <mutex>
#include <optional>
#include <vector>

namespace net {

// A wake-up for a stream from outside its loop's sources (a resolver thread,
// a read that freed buffer space): an eventfd the stream's loop watches,
// plus the one result a worker hands back. Shared by the stream and its
// worker so that a stream closed mid-resolve leaves the worker something
// valid to write to.
class StreamSignal {
public:
    StreamSignal();
    ~StreamSignal();
    StreamSignal(const StreamSignal&) = delete;
    StreamSignal& operator=(const StreamSignal&) = delete;

    int fd() const { return fd_; }
    void notify();
    void drain();

    void setResolution(uint64_t generation, fnd::Result<std::vector<SocketAddress>> result);
    // The resolution of that generation, once; nothing before it arrived.
    std::optional<fnd::Result<std::vector<SocketAddress>>> takeResolution(uint64_t generation);

private:
    int fd_;
    std::mutex mutex_;
    uint64_t generation_ = 0;
    std::optional<fnd::Result<std::vector<SocketAddress>>> resolution_;
};

}  // namespace net
