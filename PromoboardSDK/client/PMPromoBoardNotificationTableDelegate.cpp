#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"
#include "PromoboardSDK/service/PMServiceValues.h"
#include "PromoboardSDK/service/PMStringUtils.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Locale.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

using Store = PMPromoBoardNotificationTableDelegate;

namespace {

std::string formatSeconds(double seconds)
{
    char text[64];
    std::snprintf(text, sizeof text, "%f", seconds);
    return text;
}

}  // namespace

std::shared_ptr<Store> Store::sharedInstance()
{
    static const auto shared = std::make_shared<Store>();
    return shared;
}

// ---- class side

void Store::loadNotificationsWithForceRefresh(bool force, bool isAutoRefresh)
{
    sharedInstance()->load(force, isAutoRefresh);
}

void Store::refreshThen(std::function<void()> then)
{
    const auto store = sharedInstance();
    bool joined = false;
    {
        // Claimed, or joined, under the lock that ends a load: a load under
        // way cannot end between the look and the wait.
        std::lock_guard guard(store->loadEndLock_);
        joined = store->isRefreshing_.exchange(true);
        store->whenLoaded_.push_back(std::move(then));
    }
    if (!joined)
        store->loadClaimed(true, false);
}

void Store::refreshTimedOut()
{
    sharedInstance()->PMWSresponse(
        {}, fnd::Error::make("PMSDKError", kTimedOutCode, "the notification service did not answer"));
}

int Store::numOfPendingNotifications(bool includeRecommendations)
{
    const std::vector<PMSDKNotificationRef> list = sharedInstance()->notifications();
    int64_t total = int64_t(list.size());
    int64_t recommendations = 0;
    for (const PMSDKNotificationRef& entry : list) {
        const bool recommendation = entry->notificationType == PMSDKNotification::kSponsoredType ||
            entry->notificationType == PMSDKNotification::kRecommendationType;
        const fnd::Value count = entry->rawValue("count");
        if (entry->isRead() || entry->isTest()) {
            --total;
        } else if (const auto added = pm_values::clampedInteger(count, 0, kMaxCount)) {
            total += *added;
            if (recommendation)
                recommendations += *added;
        } else if (recommendation) {
            ++recommendations;
        }
    }
    if (includeRecommendations || total - recommendations >= 1)
        return int(total);
    return 0;
}

bool Store::isAppInstalledWithHandler(const std::string& handler)
{
    const std::string scheme = PMStringUtils::scrbl(handler, false, true, 1);
    return ui::Application::sharedApplication().canOpenURL(scheme + ":");
}

void Store::updateAndSetPRINTED(const PMSDKNotificationRef& notification)
{
    if (!notification)
        return;
    fnd::DispatchQueue::global()->async([notification] {
        const auto store = sharedInstance();
        const int identifier = notification->notificationID;
        {
            std::lock_guard guard(store->printedLock_);
            auto& printed = store->notificationsAlreadyMarkedAsPrinted_;
            if (std::find(printed.begin(), printed.end(), identifier) != printed.end())
                return;
            printed.push_back(identifier);
        }
        PMPBEventTracker::addEvent(
            notification->isRead() ? PMPBEventTracker::kShownRead : PMPBEventTracker::kShownUnread, identifier);
        const std::string session = PMPromoBoardSDK::getSessionID();
        notification->updateRawJson([&](fnd::Value& raw) {
            raw.set("sessionid", session);
            const fnd::Value* count = raw.find("printCount");
            const auto previous = count ? pm_values::clampedInteger(*count, 0, INT32_MAX - 1) : std::nullopt;
            raw.set("printCount", std::to_string(previous ? *previous + 1 : 0));
            raw.set("lastPrinted", PMStringUtils::UTCTimeNow());
        });
    });
}

// ---- instance side

std::vector<PMSDKNotificationRef> Store::notifications() const
{
    std::lock_guard guard(listLock_);
    return notifications_;
}

void Store::setNotifications(std::vector<PMSDKNotificationRef> list)
{
    std::lock_guard guard(listLock_);
    notifications_ = std::move(list);
}

std::optional<std::string> Store::targetAppID(int identifier) const
{
    std::lock_guard guard(listLock_);
    for (const PMSDKNotificationRef& entry : notifications_)
        if (entry->notificationID == identifier)
            if (const auto target = pm_values::text(entry->rawValue("target_appid")))
                return target;
    return std::nullopt;
}

std::weak_ptr<ui::View> Store::notificationWindow() const
{
    std::lock_guard guard(windowLock_);
    return notificationWindow_;
}

void Store::setNotificationWindow(std::weak_ptr<ui::View> window)
{
    std::lock_guard guard(windowLock_);
    notificationWindow_ = std::move(window);
}

std::vector<int> Store::notificationsAlreadyMarkedAsPrinted() const
{
    std::lock_guard guard(printedLock_);
    return notificationsAlreadyMarkedAsPrinted_;
}

void Store::clearNotificationsAlreadyMarkedAsPrinted()
{
    std::lock_guard guard(printedLock_);
    notificationsAlreadyMarkedAsPrinted_.clear();
}

fnd::Value::Array Store::recalledNotifications() const
{
    std::lock_guard guard(recalledLock_);
    return recalledNotifications_;
}

void Store::setRecalledNotifications(fnd::Value::Array recalled)
{
    std::lock_guard guard(recalledLock_);
    recalledNotifications_ = std::move(recalled);
}

bool Store::idIsRecalled(int identifier) const
{
    std::lock_guard guard(recalledLock_);
    return std::any_of(recalledNotifications_.begin(), recalledNotifications_.end(),
                       [&](const fnd::Value& entry) { return pm_values::integer(entry) == identifier; });
}

void Store::saveRecalledNotifications()
{
    std::lock_guard guard(recalledLock_);
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(recalledNotifications_), kRecalledFile);
}

void Store::updateTypeLimitDefinitions(const fnd::Value::Array& definitions)
{
    std::lock_guard files(filesLock_);
    fnd::Value::Dictionary types = pm_store::readDictionary(kTypesFile).value_or(fnd::Value::Dictionary{});
    for (const fnd::Value& definition : definitions) {
        const auto identifier = definition.isDictionary() ? pm_values::integer(definition["id"]) : std::nullopt;
        if (!identifier || *identifier < INT32_MIN || *identifier > INT32_MAX)
            continue;  // an unusable definition is skipped, the others kept
        types[std::to_string(*identifier)] = definition;
    }
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(types), kTypesFile);
}

double Store::utcDate()
{
    std::lock_guard guard(utcLock_);
    if (!utcDate_) {
        const auto stored = pm_store::readText(kLastTimestampFile);
        const auto seconds = stored ? pm_values::number(fnd::Value(*stored)) : std::nullopt;
        utcDate_ = seconds ? *seconds : PMStringUtils::UTCTimeNowDouble();
    }
    return *utcDate_;
}

void Store::resetForTesting()
{
    stopTimeOut();
    setNotifications({});
    clearNotificationsAlreadyMarkedAsPrinted();
    setRecalledNotifications({});
    setNotificationWindow({});
    setMainPrompt(nullptr);
    {
        std::lock_guard guard(utcLock_);
        utcDate_.reset();
    }
    {
        std::lock_guard guard(loadEndLock_);
        isRefreshing_ = false;
        whenLoaded_.clear();
    }
}

// ---- the load

void Store::load(bool force, bool isAutoRefresh)
{
    // A load while another is under way joins it: the initialisation and the
    // first refresh pass would otherwise ask the service twice at once.
    if (isRefreshing_.exchange(true))
        return;
    loadClaimed(force, isAutoRefresh);
}

void Store::endLoad()
{
    std::vector<std::function<void()>> waiting;
    {
        std::lock_guard guard(loadEndLock_);
        isRefreshing_ = false;
        waiting.swap(whenLoaded_);
    }
    for (auto& then : waiting)
        fnd::DispatchQueue::main()->async(std::move(then));
}

void Store::loadClaimed(bool force, bool isAutoRefresh)
{
    PMSDKConfig::sharedInstance().setPrevBadgeCounter(PMPromoBoardSDK::numberOfPendingNotifications());
    bool forced = force;
    if (const auto stored = pm_store::readText(kLastTimestampFile)) {
        const auto lastPoll = pm_values::number(fnd::Value(*stored));
        if (lastPoll && std::floor(PMStringUtils::UTCTimeNowDouble()) - std::floor(*lastPoll) > kForcedAfter)
            forced = true;
    }
    if (!forced && useCachedList())
        return;
    // Nothing will answer these two: the store must not stay "refreshing",
    // or every later refresh pass would wait on it for good.
    if ((!forced && PMSDKConfig::sharedInstance().isDisplayed()) || !PMSDKWebService::isConnected()) {
        endLoad();
        return;
    }
    sendRequest(isAutoRefresh);
}

bool Store::useCachedList()
{
    {
        std::lock_guard files(filesLock_);
        if (!PMSDKCache::itemIsInCache(kNotificationsFile, kListFreshness))
            return false;
        setNotifications(pm_store::readNotifications(kNotificationsFile).value_or(std::vector<PMSDKNotificationRef>{}));
        makeDisappear();
        mergeAndLoad();
        checkFilters();
        checkRead();
        sort();
    }
    postCounterUpdate();
    endLoad();
    post(kWindowNeedsReloadNotification);
    post(kMarkAsReadCheckNotification);
    return true;
}

void Store::sendRequest(bool isAutoRefresh)
{
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    fnd::Value parameters = fnd::Value::dictionary({
        {"deviceid", PMStringUtils::PMUDID()},
        {"sdktoken", config.PromoserveAPIkey()},
        {"timestamp", pm_store::readText(kLastTimestampFile).value_or("0")},
    });
    if (isAutoRefresh)
        parameters.set("autorefresh", "1");
    const fnd::Value facts = PMSDKDeviceIntrospection::userAppInformation();
    {
        std::lock_guard files(filesLock_);
        const auto acknowledged = pm_store::readDictionary(kUserAppDeviceInfoFile);
        if (!acknowledged || fnd::Value(*acknowledged) != facts) {
            PMSDKCache::deleteFileFromCacheWithName(kUserAppDeviceInfoFile);
            parameters.set("config", PMStringUtils::getJSONstringFromObject(facts));
        }
    }
    // Armed before the request goes, so that a quick answer finds the
    // time-out to stop and no stale one fires after it.
    armTimeOut();
    PMSDKWebService::getJSONresponseFromService(kNotificationsService, parameters, "POST", true, shared_from_this(),
                                                false, kListFreshness);
}

void Store::armTimeOut()
{
    std::lock_guard guard(timerLock_);
    if (refreshTimer_)
        refreshTimer_->invalidate();
    // On the main loop: the loading thread may have no loop of its own turning.
    refreshTimer_ = fnd::Timer::create(
        kAnswerTimeOut, false, [](fnd::Timer&) { fnd::DispatchQueue::global()->async([] { refreshTimedOut(); }); });
    fnd::RunLoop::main().addTimer(refreshTimer_);
}

void Store::stopTimeOut()
{
    std::lock_guard guard(timerLock_);
    if (refreshTimer_)
        refreshTimer_->invalidate();
    refreshTimer_.reset();
}

void Store::PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error)
{
    stopTimeOut();
    // The request logged its own failure, with its address and cause.
    if (error || !result.isDictionary()) {
        if (!PMSDKCache::itemIsInCache(kNotificationsFile, kErrorFallbackAge)) {
            postCounterUpdate();
            showErrorAlertIfDisplayed();
            endLoad();
            post(kWindowNeedsReloadNotification);
            post(kMarkAsReadCheckNotification);
            return;
        }
        {
            std::lock_guard files(filesLock_);
            setNotifications(
                pm_store::readNotifications(kNotificationsFile).value_or(std::vector<PMSDKNotificationRef>{}));
            setRecalledNotifications(pm_store::readArray(kRecalledFile).value_or(fnd::Value::Array{}));
        }
        showErrorAlertIfDisplayed();
    } else {
        std::lock_guard files(filesLock_);
        applyAnswerKeys(result.dictionaryValue());
    }
    finishLoad();
}

void Store::applyAnswerKeys(const fnd::Value::Dictionary& answer)
{
    const auto value = [&](std::string_view key) {
        const auto found = answer.find(std::string(key));
        return found == answer.end() ? fnd::Value() : found->second;
    };
    if (const auto rate = pm_values::integer(value("setAutoRefreshTime")); rate && *rate >= 15 && *rate <= 86400)
        pm_store::saveArchivedNumber(kAutoRefreshRateFile, double(*rate));
    if (const auto lastPoll = pm_values::number(value("lastpoll")); lastPoll && *lastPoll > 0) {
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(formatSeconds(*lastPoll)), kLastTimestampFile);
        std::lock_guard guard(utcLock_);
        utcDate_ = *lastPoll;
    }
    if (const auto disappear = pm_values::integer(value("setDisappearTime")); disappear && *disappear < 60)
        pm_store::saveArchivedNumber(kDisappearFile, double(*disappear));
    if (pm_values::integer(value("forceResetCache")) == 1)
        PMPromoBoardSDK::resetCache();
    if (const auto language = pm_values::text(value("forceUpdateDictionary"))) {
        const std::vector<std::string> preferred = fnd::Locale::preferredLanguages();
        if (!preferred.empty() && preferred.front() == *language)
            PMTranslator::sharedInstance().downloadLocaleDictionary();
    }
    if (pm_values::integer(value("deviceInfoOK")) == 1)
        PMSDKCache::saveToCacheUsingFilename(PMSDKDeviceIntrospection::userAppInformation(), kUserAppDeviceInfoFile);
    if (const fnd::Value limits = value("setTypeLimits"); limits.isArray())
        updateTypeLimitDefinitions(limits.arrayValue());
    if (const fnd::Value recalled = value("recalled"); recalled.isArray()) {
        setRecalledNotifications(recalled.arrayValue());
        saveRecalledNotifications();
    }
    takeNotifications(value("notifications"));
}

void Store::takeNotifications(const fnd::Value& objects)
{
    setNotifications({});
    if (!objects.isNull() && !objects.isArray())
        fnd::log("promotion client: the service's \"notifications\" is no list; ignored");
    const fnd::Value::Array disappeared = pm_store::readArray(kDisappearedFile).value_or(fnd::Value::Array{});
    const auto isDisappeared = [&](int identifier) {
        return std::any_of(disappeared.begin(), disappeared.end(),
                           [&](const fnd::Value& entry) { return pm_values::integer(entry) == identifier; });
    };
    if (!objects.isArray())
        return;
    for (const fnd::Value& object : objects.arrayValue()) {
        PMSDKNotificationRef record = PMSDKNotification::notificationWithObject(object);
        if (!record || idIsRecalled(record->notificationID) || isDisappeared(record->notificationID))
            continue;
        if (const auto handler = pm_values::text(object["urlhandler"]);
            handler && isAppInstalledWithHandler(*handler)) {
            PMPBEventTracker::addEvent(PMPBEventTracker::kDroppedAsInstalled, record->notificationID);
            continue;
        }
        withNotifications([&](auto& list) { list.push_back(record); });
    }
}

void Store::finishLoad()
{
    {
        std::lock_guard files(filesLock_);
        // A list that names nothing is saved too (saveList skips it): the
        // list file's age is what tells an unforced load right after this
        // one (the initialisation's, after the connection's forced refresh)
        // that the service has just answered, so that it does not ask again.
        if (notifications().empty())
            pm_store::saveNotifications(kNotificationsFile, {});
        saveList();
        makeDisappear();
        mergeAndLoad();
        checkRead();
        sort();
        saveList();
    }
    endLoad();
    post(kWindowNeedsReloadNotification);
    postCounterUpdate();
    post(kBadgeServerSideNotification);
    post(kMarkAsReadCheckNotification);
}

void Store::showErrorAlertIfDisplayed() const
{
    if (!PMSDKConfig::sharedInstance().isDisplayed())
        return;
    fnd::DispatchQueue::main()->async([] {
        const PMTranslator& words = PMTranslator::sharedInstance();
        // The table has no "PROMPT_UNABLE_TO_GET": its notifications text says what failed.
        ui::AlertView::create(words.localizedStringForKey("ERROR"),
                              words.localizedStringForKey("PROMPT_UNABLE_TO_GET_NOTIFICATIONS"), {},
                              words.localizedStringForKey("OK"))
            ->show();
    });
}

void Store::postCounterUpdate() const
{
    const PMTranslator& words = PMTranslator::sharedInstance();
    post(kCounterNeedsUpdateNotification,
         fnd::Value::dictionary({{"displayStringNew", words.localizedStringForKey("YOUHAVENOTIFICATIONS")},
                                 {"displayStringNone", words.localizedStringForKey("YOUDONOTHAVENOTIFICATIONS")}}));
}

void Store::post(std::string_view name, fnd::Value userInfo)
{
    fnd::NotificationCenter::defaultCenter().postOnMainThread(
        fnd::Notification(std::string(name), static_cast<const void*>(nullptr), std::move(userInfo)), true);
}
