#include "PromoboardSDK/PMPromoBoardSDK.h"

#include "uikit/AlertView.h"
#include "uikit/Device.h"

#include "foundation/Log.h"
#include "foundation/UserDefaults.h"

#include <cstdio>
#include <mutex>
#include <sstream>
#include <vector>

namespace {

constexpr size_t kTokenBytes = 32;

// The client's state, touched from the main thread and from whichever thread
// the platform hands the device token on.
struct ClientState {
    std::mutex lock;
    bool badgeLocally = false;
    bool badgeRemotely = false;
    std::string pushToken;
    int pendingNotifications = 0;
};

ClientState& state()
{
    static ClientState shared;
    return shared;
}

// Version texts compared number by number ("4.10" is above "4.9"); missing
// numbers count as 0.
bool versionBelow(const std::string& version, const std::string& minimum)
{
    auto numbers = [](const std::string& text) {
        std::vector<long> parts;
        std::istringstream in(text);
        for (std::string part; std::getline(in, part, '.');)
            parts.push_back(std::strtol(part.c_str(), nullptr, 10));
        return parts;
    };
    std::vector<long> a = numbers(version), b = numbers(minimum);
    a.resize(std::max(a.size(), b.size()));
    b.resize(a.size());
    return a < b;
}

}  // namespace

bool PMPromoBoardSDK::connectWithAPIKey(const std::string& apiKey)
{
    const std::string system = ui::Device::currentDevice().systemVersion();
    if (apiKey.empty() || versionBelow(system, kMinimumSystemVersion)) {
        fnd::log("promotion client: not started (" +
                 std::string(apiKey.empty() ? "no API key" : "system " + system + " is below 4.0") + ")");
        return false;
    }
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    const auto kept = defaults.stringForKey(kLastSDKTokenKey);
    if (kept && *kept != apiKey) {
        std::lock_guard guard(state().lock);
        state().pushToken.clear();
        state().pendingNotifications = 0;
    }
    if (!kept || *kept != apiKey)
        defaults.setObject(fnd::Value(apiKey), kLastSDKTokenKey);
    return true;
}

void PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(bool handle)
{
    std::lock_guard guard(state().lock);
    state().badgeLocally = handle;
    state().badgeRemotely = handle;
}

void PMPromoBoardSDK::handleBadgeCountLocally(bool handle)
{
    std::lock_guard guard(state().lock);
    state().badgeLocally = handle;
    state().badgeRemotely = false;
}

bool PMPromoBoardSDK::handlesBadgeCountLocally()
{
    std::lock_guard guard(state().lock);
    return state().badgeLocally;
}

bool PMPromoBoardSDK::handlesBadgeCountRemotely()
{
    std::lock_guard guard(state().lock);
    return state().badgeRemotely;
}

void PMPromoBoardSDK::registerPushToken(const fnd::Value& token)
{
    // A device token is 32 bytes; anything shorter would be read past its end.
    if (!token.isData() || token.data().size() < kTokenBytes)
        return;
    std::string hex;
    char digits[3];
    for (size_t i = 0; i < kTokenBytes; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", token.data()[i]);
        hex += digits;
    }
    std::lock_guard guard(state().lock);
    state().pushToken = hex;
}

std::string PMPromoBoardSDK::pushToken()
{
    std::lock_guard guard(state().lock);
    return state().pushToken;
}

int PMPromoBoardSDK::numberOfPendingNotifications()
{
    std::lock_guard guard(state().lock);
    return state().pendingNotifications;
}

void PMPromoBoardSDK::setNumberOfPendingNotificationsForTesting(int count)
{
    std::lock_guard guard(state().lock);
    state().pendingNotifications = count;
}

void PMPromoBoardSDK::presentNotifications()
{
    ui::AlertView::create("Error", "Please connect to the internet.", {}, "Close")->show();
}

void PMPromoBoardSDK::resetForTesting()
{
    std::lock_guard guard(state().lock);
    state().badgeLocally = state().badgeRemotely = false;
    state().pushToken.clear();
    state().pendingNotifications = 0;
}
