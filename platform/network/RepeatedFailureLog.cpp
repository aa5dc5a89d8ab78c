#include "network/RepeatedFailureLog.h"

#include "network/RequestFailure.h"

namespace net {

RepeatedFailureLog::RepeatedFailureLog(std::string service) : service_(std::move(service)) {}

std::string RepeatedFailureLog::keyOf(const fnd::URL& url)
{
    // The query is left out: a retry may carry a new time stamp or token.
    return url.hostForAuthority() + ":" + std::to_string(url.port().value_or(0)) + url.path();
}

bool RepeatedFailureLog::failed(const fnd::URL& url, std::string_view cause)
{
    {
        std::lock_guard lock(mutex_);
        auto [entry, added] = lastCause_.try_emplace(keyOf(url), cause);
        if (!added) {
            if (entry->second == cause)
                return false;
            entry->second = cause;
        }
    }
    logRequestFailure(service_, url, cause);
    return true;
}

bool RepeatedFailureLog::failed(std::string_view url, std::string_view cause)
{
    if (const auto parsed = fnd::URL::parse(url))
        return failed(*parsed, cause);
    logRequestFailure(service_, url, cause);
    return true;
}

void RepeatedFailureLog::succeeded(const fnd::URL& url)
{
    std::lock_guard lock(mutex_);
    lastCause_.erase(keyOf(url));
}

void RepeatedFailureLog::forgetAll()
{
    std::lock_guard lock(mutex_);
    lastCause_.clear();
}

void RepeatedFailureLog::succeeded(std::string_view url)
{
    if (const auto parsed = fnd::URL::parse(url))
        succeeded(*parsed);
}

}  // namespace net
