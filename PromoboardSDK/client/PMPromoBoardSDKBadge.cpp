// The facade's conversation with the service about badges and pushes: the
// badge flags, the server-side count, the push token and their answers; and
// opening one notification by its identifier.
#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMServiceValues.h"
#include "PromoboardSDK/service/PMStringUtils.h"

#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <cstdio>

using Store = PMPromoBoardNotificationTableDelegate;

namespace {

std::optional<int64_t> storedInteger(std::string_view name)
{
    const auto text = pm_store::readText(name);
    return text ? pm_values::integer(fnd::Value(*text)) : std::nullopt;
}

// A request of the badge conversation: its name, its own fields and who asks.
fnd::Value badgeRequestFields(const std::string& requestName, fnd::Value::Dictionary fields)
{
    fields["requestname"] = requestName;
    fields["oudid"] = PMStringUtils::PMUDID();
    fields["sdktoken"] = PMSDKConfig::sharedInstance().PromoserveAPIkey();
    return fnd::Value(std::move(fields));
}

// The answer of one badge request, handed to the client with the request's
// name: a request that got no reply has nothing else that tells which it was.
class BadgeReply final : public PMWSResponder {
public:
    BadgeReply(std::weak_ptr<PMPromoBoardSDK> client, std::string request)
        : client_(std::move(client)), request_(std::move(request))
    {
    }
    void PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error) override
    {
        if (const auto client = client_.lock())
            client->badgeRequestAnswered(request_, result, error);
    }

private:
    const std::weak_ptr<PMPromoBoardSDK> client_;
    const std::string request_;
};

}  // namespace

void PMPromoBoardSDK::handleBadgeCountLocallyAndRemotely(bool handle)
{
    sharedInstance()->handleBadgeCount(handle, handle);
}

void PMPromoBoardSDK::handleBadgeCountLocally(bool handle) { sharedInstance()->handleBadgeCount(handle, false); }

void PMPromoBoardSDK::handleBadgeCount(bool locally, bool remotely)
{
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    config.setHandleBadgeCount(locally);
    config.setHandleBadgeCountRemotely(remotely);
    const std::string local = locally ? "1" : "0";
    if (pm_store::readText(kManageBadgeCountFile).value_or("") != local)
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(local), kManageBadgeCountFile);
    const std::string remote = remotely ? "1" : "0";
    if (pm_store::readText(kManageBadgeCountRemoteFile).value_or("") != remote) {
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(remote), kManageBadgeCountRemoteFile);
        // The service keeps the flag it heard last: the flags go one after
        // the other, in the order they were made.
        PMSDKWebService::postJSONInOrder(kBadgeService,
                                         badgeRequestFields("badgecount", {{"manage", remote}, {"pushtoken", "nil"}}),
                                         std::make_shared<BadgeReply>(weak_from_this(), "badgecount"));
    }
    observeServerSideUpdates(config.handleBadgeCountRemotely());
}

void PMPromoBoardSDK::observeServerSideUpdates(bool observe)
{
    std::lock_guard guard(lock_);
    if (!observe) {
        serverSideObserver_.reset();
        return;
    }
    if (serverSideObserver_.isActive())
        return;
    const std::weak_ptr<PMPromoBoardSDK> weak = shared_from_this();
    serverSideObserver_ = fnd::NotificationCenter::defaultCenter().observe(Store::kBadgeServerSideNotification, nullptr,
                                                                           [weak](const fnd::Notification&) {
                                                                               if (auto alive = weak.lock())
                                                                                   alive->updateBadgeCountServerSide();
                                                                           });
}

void PMPromoBoardSDK::sendBadgeRequest(std::string requestName, fnd::Value::Dictionary fields, int service)
{
    auto reply = std::make_shared<BadgeReply>(weak_from_this(), requestName);
    PMSDKWebService::getJSONresponseFromService(service, badgeRequestFields(requestName, std::move(fields)), "POST",
                                                true, std::move(reply));
}

void PMPromoBoardSDK::updateBadgeCountServerSide()
{
    if (!PMSDKWebService::isConnected() || pm_store::readText(kManageBadgeCountRemoteFile).value_or("0") == "0")
        return;
    const int pending = numberOfPendingNotifications();
    if (storedInteger(kBadgeCountFile).value_or(-1) != pending) {
        // What is stored on success is what was sent, not whatever is pending by then.
        sentBadgeCount_ = pending;
        sendBadgeRequest("count", {{"badgecount", std::to_string(pending)}, {"pushtoken", "nil"}});
    }
    const int recommendations = Store::sharedInstance()->withNotifications([](auto& list) {
        return int(
            std::count_if(list.begin(), list.end(), [](const auto& entry) { return entry->notificationID < 0; }));
    });
    if (recommendations > 0 && storedInteger(kRecoCountFile).value_or(-1) != recommendations) {
        recoCount_ = recommendations;
        sendBadgeRequest(
            "extraBadgeInfo",
            {{"info",
              PMStringUtils::getJSONstringFromDictionary({{"recos", fnd::Value(std::to_string(recommendations))}})}},
            kExtraBadgeService);
    }
}

void PMPromoBoardSDK::registerPushToken(const fnd::Value& token)
{
    if (!token.isData())
        return;
    const auto client = sharedInstance();
    {
        std::lock_guard guard(client->lock_);
        client->pushTokenAsNSData_ = token.data();
    }
    // Refused before reading: a shorter token would be read past its end.
    if (token.data().size() < kPushTokenBytes)
        return;
    std::string hex;
    char digits[3];
    for (size_t i = 0; i < kPushTokenBytes; ++i) {
        std::snprintf(digits, sizeof digits, "%02x", token.data()[i]);
        hex += digits;
    }
    client->sendBadgeRequest("registerpushtoken", {{"pushtoken", hex}});
}

void PMPromoBoardSDK::badgeRequestAnswered(const std::string& request, const fnd::Value& result,
                                           const std::optional<fnd::Error>& error)
{
    // A request that got no reply failed as one the service refused: the
    // service has not taken it.
    const bool answered = !error && result.isDictionary();
    const bool ok = answered && pm_values::describe(result["status"]) == "0";
    const std::string value = answered ? pm_values::describe(result["value"]) : std::string();
    if (request == "badgecount") {
        if (ok && value == "1") {
            badgeRequestSucceeded(request);
            PMSDKCache::saveToCacheUsingFilename(fnd::Value("1"), kManageBadgeCountRemoteFile);
            observeServerSideUpdates(true);
        } else if (ok && value == "0") {
            badgeRequestSucceeded(request);
            PMSDKCache::saveToCacheUsingFilename(fnd::Value("0"), kManageBadgeCountRemoteFile);
        } else {
            // The flag pass sends only when the stored text differs: the text
            // stored before this failed request must go, or it never would.
            PMSDKCache::deleteFileFromCacheWithName(kManageBadgeCountRemoteFile);
            retryBadgeRequest(request, [](PMPromoBoardSDK& client) {
                const PMSDKConfig& config = PMSDKConfig::sharedInstance();
                client.handleBadgeCount(config.handleBadgeCount(), config.handleBadgeCountRemotely());
            });
        }
    } else if (request == "registerpushtoken") {
        if (ok)
            badgeRequestSucceeded(request);
        else
            retryBadgeRequest(request, [](PMPromoBoardSDK& client) {
                std::optional<fnd::Data> token;
                {
                    std::lock_guard guard(client.lock_);
                    token = client.pushTokenAsNSData_;
                }
                if (token)
                    registerPushToken(fnd::Value(*token));
            });
    } else if (request == "count") {
        if (ok) {
            badgeRequestSucceeded(request);
            PMSDKCache::saveToCacheUsingFilename(fnd::Value(std::to_string(sentBadgeCount_.load())), kBadgeCountFile);
        } else {
            retryBadgeRequest(request, [](PMPromoBoardSDK& client) { client.updateBadgeCountServerSide(); });
        }
    } else if (request == "extraBadgeInfo") {
        if (ok) {
            badgeRequestSucceeded(request);
            PMSDKCache::saveToCacheUsingFilename(fnd::Value(std::to_string(recoCount_.load())), kRecoCountFile);
        } else {
            retryBadgeRequest(request, [](PMPromoBoardSDK& client) { client.updateBadgeCountServerSide(); });
        }
    }
}

void PMPromoBoardSDK::badgeRequestSucceeded(const std::string& request)
{
    std::lock_guard guard(lock_);
    badgeRetries_[request].failuresInARow = 0;
}

void PMPromoBoardSDK::retryBadgeRequest(const std::string& request, std::function<void(PMPromoBoardSDK&)> call)
{
    double delay = kRetryDelay;
    {
        std::lock_guard guard(lock_);
        BadgeRetries& retries = badgeRetries_[request];
        if (retries.waiting)
            return;  // the retry waiting sends what is stored by then
        if (retries.failuresInARow >= kMaximumRetries) {
            retries.failuresInARow = 0;  // the next occasion starts afresh
            return;
        }
        delay *= double(1 << retries.failuresInARow);
        ++retries.failuresInARow;
        retries.waiting = true;
    }
    // On the main loop: the answering thread ends with its request.
    const std::weak_ptr<PMPromoBoardSDK> weak = shared_from_this();
    fnd::RunLoop::main().performAfterDelay(
        delay,
        [weak, request, call] {
            const auto alive = weak.lock();
            if (!alive)
                return;
            {
                std::lock_guard guard(alive->lock_);
                alive->badgeRetries_[request].waiting = false;
            }
            call(*alive);
        },
        this);
}

// ---- opening one notification by identifier

void PMPromoBoardSDK::report(const std::string& result)
{
    if (const auto delegate = PMSDKConfig::sharedInstance().applicationDelegate().lock())
        delegate->SDKopenNotificationResult(result);
}

void PMPromoBoardSDK::openSDKNotificationID(int identifier) { sharedInstance()->openNotificationStep(identifier); }

void PMPromoBoardSDK::openNotificationStep(int identifier)
{
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    const std::weak_ptr<PMPromoBoardSDK> weak = shared_from_this();
    const auto again = [this, weak, identifier](std::function<void()> before) {
        fnd::RunLoop::main().performAfterDelay(
            kPushRetryDelay,
            [weak, identifier, before] {
                before();
                if (auto alive = weak.lock())
                    alive->openNotificationStep(identifier);
            },
            this);
    };
    if (!sdkInitialized_) {
        if (config.pushInitializeRetries() >= kPushMaxRetries) {
            report("PMSDK:PUSH:SDK_INITIALIZE");
            config.setPushInitializeRetries(0);
        } else {
            again([] {
                PMSDKConfig& shared = PMSDKConfig::sharedInstance();
                shared.setPushInitializeRetries(shared.pushInitializeRetries() + 1);
            });
        }
        return;
    }
    if (config.isDisplayed()) {
        closeNotifications();
        again([] {});
        return;
    }
    if (!Store::sharedInstance()->isRefreshing())
        Store::loadNotificationsWithForceRefresh(true, false);
    presentNotifications();
    lookUpNotification(identifier);
}

void PMPromoBoardSDK::lookUpNotification(int identifier)
{
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    std::optional<size_t> row;
    if (!Store::sharedInstance()->isRefreshing()) {
        row = Store::sharedInstance()->withNotifications([&](auto& list) -> std::optional<size_t> {
            for (size_t i = 0; i < list.size(); ++i)
                if (list[i]->notificationID == identifier)
                    return i;
            return std::nullopt;
        });
    }
    if (row) {
        if (!config.isDisplayed())
            presentNotifications();
        PMPBEventTracker::addEvent(PMPBEventTracker::kOpenedByIdentifier, identifier);
        if (const auto hooks = currentPanelHooks(); hooks.openRow)
            hooks.openRow(*row);
        else
            fnd::log("promotion client: no notification panel to open the notification in");
        report("PMSDK:PUSH:NOTIFICATION_OPENED");
        return;
    }
    if (config.pushOpenNotificationRetries() >= kPushMaxRetries) {
        report("PMSDK:PUSH:NOTIFICATION_ABSENT");
        config.setPushOpenNotificationRetries(0);
        return;
    }
    const std::weak_ptr<PMPromoBoardSDK> weak = shared_from_this();
    fnd::RunLoop::main().performAfterDelay(
        kPushRetryDelay,
        [weak, identifier] {
            PMSDKConfig& shared = PMSDKConfig::sharedInstance();
            shared.setPushOpenNotificationRetries(shared.pushOpenNotificationRetries() + 1);
            if (auto alive = weak.lock())
                alive->lookUpNotification(identifier);
        },
        this);
}
