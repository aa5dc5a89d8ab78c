#include "foundation/Log.h"

#include "foundation/ApplicationName.h"

#include <cstdio>
#include <mutex>

namespace fnd {

namespace {
std::mutex& logMutex()
{
    static std::mutex m;
    return m;
}
LogHook& currentHook()
{
    static LogHook hook;
    return hook;
}
}  // namespace

void log(std::string_view message)
{
    std::string line(message);
    std::lock_guard lock(logMutex());
    if (currentHook()) {
        currentHook()(line);
        return;
    }
    std::fprintf(stderr, "%.*s: %s\n", int(kApplicationName.size()), kApplicationName.data(), line.c_str());
}

LogHook setLogHook(LogHook hook)
{
    std::lock_guard lock(logMutex());
    LogHook previous = std::move(currentHook());
    currentHook() = std::move(hook);
    return previous;
}

}  // namespace fnd
