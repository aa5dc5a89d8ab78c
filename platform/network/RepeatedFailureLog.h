#pragma once

#include "foundation/URL.h"

#include <map>
#include <mutex>
#include <string>
#include <string_view>

namespace net {

// The log of a service's requests that are tried again and again (a
// handshake retried, usage events held while the service is down, a
// client that reconnects on a timer): the first failure of a host and path
// is logged as logRequestFailure logs it, and later ones only when their
// cause differs from the one logged last for it. A success forgets the
// host and path, so that the next failure is news again. Any thread.
class RepeatedFailureLog {
public:
    explicit RepeatedFailureLog(std::string service);

    // Answers whether a line was written.
    bool failed(const fnd::URL& url, std::string_view cause);
    // A URL that does not parse is logged as logRequestFailure logs it, each time.
    bool failed(std::string_view url, std::string_view cause);
    void succeeded(const fnd::URL& url);
    void succeeded(std::string_view url);
    // Every failure becomes news again (a client made anew).
    void forgetAll();

private:
    static std::string keyOf(const fnd::URL& url);

    const std::string service_;
    std::mutex mutex_;
    std::map<std::string, std::string> lastCause_;  // by host and path
};

}  // namespace net
