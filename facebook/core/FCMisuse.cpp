#include "facebook/core/FCMisuse.h"

#include "foundation/Log.h"

#include <atomic>
#include <cstdlib>

namespace {

#ifdef NDEBUG
constexpr FCMisusePolicy kBuildsPolicy = FCMisusePolicy::LogAndRefuse;
#else
constexpr FCMisusePolicy kBuildsPolicy = FCMisusePolicy::Stop;
#endif

// A session's misuse is found on the thread that misuses it, any thread.
std::atomic<FCMisusePolicy>& currentPolicy()
{
    static std::atomic<FCMisusePolicy> policy{kBuildsPolicy};
    return policy;
}

}  // namespace

FCMisusePolicy fcMisusePolicy() { return currentPolicy().load(); }

FCMisusePolicy setFCMisusePolicy(FCMisusePolicy policy) { return currentPolicy().exchange(policy); }

void reportFCMisuse(std::string_view message)
{
    fnd::log(message);
    if (fcMisusePolicy() == FCMisusePolicy::Stop)
        std::abort();
}
