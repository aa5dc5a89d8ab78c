#include "PromoboardSDK/client/PMPromoBoardSDK.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/panel/PMPromoBoardNotificationView.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMServiceValues.h"
#include "PromoboardSDK/service/PMStringUtils.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "services/DeviceFacts.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/RunLoop.h"
#include "foundation/Settings.h"
#include "foundation/Thread.h"

#include <algorithm>
#include <cstdio>
#include <sstream>

using Store = PMPromoBoardNotificationTableDelegate;

namespace {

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

// The panel's images only need to reach the cache.
class ImagePrefetch final : public PMWSResponder {
public:
    void PMWSresponse(const fnd::Value&, const std::optional<fnd::Error>&) override {}
};

std::mutex hooksLock;
PMPromoBoardSDK::PanelHooks& panelHooks()
{
    // The client's own panel, unless something else was plugged in.
    static PMPromoBoardSDK::PanelHooks hooks = PMPromoBoardNotificationView::panelHooks();
    return hooks;
}

}  // namespace

PMPromoBoardSDK::PanelHooks PMPromoBoardSDK::currentPanelHooks()
{
    std::lock_guard guard(hooksLock);
    return panelHooks();
}

const std::vector<std::string>& PMPromoBoardSDK::panelImagePaths()
{
    static const std::vector<std::string> paths = {
        "sdk/ios/promoserve_logo@2x.png", "sdk/ios/close.png",   "sdk/ios/feedback@2x.png", "sdk/ios/moreArrow.png",
        "sdk/ios/appStoreIcon.png",       "sdk/ios/webIcon.png", "sdk/ios/read@2x.png",
    };
    return paths;
}

void PMPromoBoardSDK::setPanelHooks(PanelHooks hooks)
{
    std::lock_guard guard(hooksLock);
    panelHooks() = std::move(hooks);
}

std::shared_ptr<PMPromoBoardSDK> PMPromoBoardSDK::sharedInstance()
{
    static const auto shared = std::make_shared<PMPromoBoardSDK>();
    return shared;
}

void PMPromoBoardSDK::post(std::string_view name)
{
    fnd::NotificationCenter::defaultCenter().postOnMainThread(fnd::Notification(std::string(name)), true);
}

// ---- start

bool PMPromoBoardSDK::connectWithAPIKey(const std::string& apiKey)
{
    initWithAPIkey(apiKey);
    return true;
}

bool PMPromoBoardSDK::connectWithAPIKey(const std::string& apiKey, int delay) { return initWithAPIkey(apiKey, delay); }

bool PMPromoBoardSDK::initWithAPIkey(const std::string& apiKey, int delay)
{
    sharedInstance()->delayInitTime_ = delay;
    return connectWithAPIKey(apiKey);
}

bool PMPromoBoardSDK::initWithAPIkey(const std::string& apiKey)
{
    const std::string system = svc::DeviceFacts::systemVersion();
    if (apiKey.empty() || versionBelow(system, kMinimumSystemVersion)) {
        fnd::log("promotion client: not started (" +
                 std::string(apiKey.empty() ? "no API key" : "system " + system + " is below 4.0") + ")");
        return false;
    }
    const auto kept = pm_store::readText(kLastSDKTokenFile);
    if (kept && *kept != apiKey)
        resetCache();
    if (!kept || *kept != apiKey)
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(apiKey), kLastSDKTokenFile);
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    config.setPromoserveAPIkey(apiKey);
    config.setIsInBackgroundMode(false);
    PMSDKWebService::sharedInstance();

    const auto client = sharedInstance();
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    std::vector<fnd::ObservationToken> observers;
    const std::weak_ptr<PMPromoBoardSDK> weak = client;
    const auto target = [weak](void (PMPromoBoardSDK::*method)()) {
        return [weak, method](const fnd::Notification&) {
            if (auto alive = weak.lock())
                (alive.get()->*method)();
        };
    };
    observers.push_back(center.observe(PMSDKWebService::kReachabilityChangedNotification, nullptr,
                                       target(&PMPromoBoardSDK::reachabilityChanged)));
    observers.push_back(center.observe(ui::kApplicationDidEnterBackgroundNotification, nullptr,
                                       target(&PMPromoBoardSDK::didEnterBackground)));
    observers.push_back(center.observe(ui::kApplicationWillEnterForegroundNotification, nullptr,
                                       target(&PMPromoBoardSDK::didEnterForeground)));
    client->refreshNotificationData();
    observers.push_back(
        center.observe(kForceResetSessionNotification, nullptr, target(&PMPromoBoardSDK::resetSessionID)));
    observers.push_back(
        center.observe(kNotificationsUnloadedNotification, nullptr, target(&PMPromoBoardSDK::notifsUnloaded)));
    {
        std::lock_guard guard(client->lock_);
        client->observers_ = std::move(observers);  // a second start replaces, never doubles, them
    }
    client->delayInitTime_ = std::clamp(client->delayInitTime_.load(), 0, 15);
    if (PMSDKWebService::isConnected())
        client->initializeSDK();
    return true;
}

void PMPromoBoardSDK::reachabilityChanged()
{
    const auto self = shared_from_this();
    fnd::DispatchQueue::global()->async([self] {
        if (PMSDKWebService::isConnected() && !self->sdkInitialized_)
            self->initializeSDK();
    });
}

void PMPromoBoardSDK::initializeSDK()
{
    const auto self = shared_from_this();
    fnd::DispatchQueue::global()->async([self] {
        // One initialisation at a time: reachability and the foreground may both ask.
        if (self->initializing_.exchange(true))
            return;
        fnd::Thread::detach(
            [self] {
                self->postDelayInitialize();
                self->initializing_ = false;
            },
            "promotion initialisation");
    });
}

void PMPromoBoardSDK::postDelayInitialize()
{
    if (abortInitialization_ || !PMSDKWebService::isConnected() || sdkInitialized_)
        return;
    post(kInitializingNotification);
    PMPBEventTracker::sendSessionData();
    const std::string root = fnd::Settings::shared().string(PMSDKWebService::kImageURLSetting);
    fnd::DispatchQueue::main()->async([root] {
        const auto prefetch = std::make_shared<ImagePrefetch>();
        for (const std::string& path : panelImagePaths())
            PMSDKWebService::getImageFromUrl(root + path, prefetch);
    });
    PMPBEventTracker::addObservers();
    Store::loadNotificationsWithForceRefresh(false, false);
    const double rate = refreshRate();
    const auto self = shared_from_this();
    fnd::RunLoop::main().post([self, rate] { self->armTimer(rate); });
    PMSDKConfig::sharedInstance().setIsInitialized(true);
    sdkInitialized_ = true;
    post(kInitializedNotification);
}

// ---- refresh

double PMPromoBoardSDK::refreshRate()
{
    const auto stored = pm_store::readArchivedNumber(Store::kAutoRefreshRateFile);
    if (!stored)
        return kDefaultRefreshRate;
    const int64_t rate = int64_t(*stored);
    return rate < kMinRefreshRate || rate > kMaxRefreshRate ? kDefaultRefreshRate : double(rate);
}

void PMPromoBoardSDK::armTimer(double interval)
{
    std::lock_guard guard(lock_);
    if (sdkRefreshTimer_)
        sdkRefreshTimer_->invalidate();
    const std::weak_ptr<PMPromoBoardSDK> weak = shared_from_this();
    sdkRefreshTimer_ = fnd::Timer::create(interval, false, [weak](fnd::Timer&) {
        if (auto alive = weak.lock())
            alive->refreshNotificationData();
    });
    armedInterval_ = interval;
    fnd::RunLoop::main().addTimer(sdkRefreshTimer_);
}

double PMPromoBoardSDK::armedRefreshInterval() const
{
    std::lock_guard guard(lock_);
    return sdkRefreshTimer_ && sdkRefreshTimer_->isValid() ? armedInterval_ : 0;
}

void PMPromoBoardSDK::resetTimer()
{
    if (PMSDKConfig::sharedInstance().isInitialized())
        armTimer(refreshRate());
}

void PMPromoBoardSDK::refreshNotificationData()
{
    const auto self = shared_from_this();
    fnd::DispatchQueue::global()->async([self] {
        PMSDKConfig& config = PMSDKConfig::sharedInstance();
        if (config.isInBackgroundMode())
            return;  // the return to the foreground starts a new pass
        const auto arm = [self](double interval) {
            fnd::DispatchQueue::main()->async([self, interval] { self->armTimer(interval); });
        };
        if (config.paused()) {
            arm(kDefaultRefreshRate);
            return;
        }
        const double rate = refreshRate();
        if (!config.isDisplayed() && PMSDKWebService::isConnected() && !Store::sharedInstance()->isRefreshing())
            Store::loadNotificationsWithForceRefresh(true, true);
        arm(rate);
    });
}

void PMPromoBoardSDK::notifsUnloaded()
{
    armTimer(refreshRate());
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    if (config.isInitialized() && config.handleBadgeCount() && !Store::sharedInstance()->isRefreshing())
        ui::Application::sharedApplication().setApplicationIconBadgeNumber(numberOfPendingNotifications());
}

// ---- session

std::string PMPromoBoardSDK::getSessionID()
{
    const auto client = sharedInstance();
    std::lock_guard guard(client->lock_);
    if (client->sessionID_.empty())
        client->sessionID_ = pm_store::readText(Store::kLastTimestampFile).value_or(PMStringUtils::UTCTimeNow());
    return client->sessionID_;
}

void PMPromoBoardSDK::resetSessionID()
{
    const auto lastPoll = pm_store::readText(Store::kLastTimestampFile);
    std::lock_guard guard(lock_);
    sessionID_ = lastPoll && *lastPoll != sessionID_ ? *lastPoll : PMStringUtils::UTCTimeNow();
}

// ---- life cycle

void PMPromoBoardSDK::didEnterBackground()
{
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    config.setIsInBackgroundMode(true);
    abortInitialization_ = true;
    const bool refreshing = Store::sharedInstance()->isRefreshing();
    if (refreshing)
        closeNotifications();
    std::string session;
    {
        std::lock_guard guard(lock_);
        session = sessionID_;
    }
    if (session.empty()) {
        char now[32];
        std::snprintf(now, sizeof now, "%.0f", fnd::Date::now().timeIntervalSince1970());
        session = now;
    }
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(session), kBackgroundTimeFile);
    if (config.isInitialized() && config.handleBadgeCount())
        ui::Application::sharedApplication().setApplicationIconBadgeNumber(refreshing ? config.prevBadgeCounter()
                                                                                      : numberOfPendingNotifications());
}

void PMPromoBoardSDK::didEnterForeground()
{
    if (const auto probe = PMSDKWebService::sharedInstance().hostReach()) {
        probe->stopNotifier();
        probe->startNotifier();
    }
    PMSDKConfig::sharedInstance().setIsInBackgroundMode(false);
    abortInitialization_ = false;
    const auto self = shared_from_this();
    fnd::DispatchQueue::global()->async([self] {
        if (PMSDKConfig::sharedInstance().isInitialized()) {
            const auto background = pm_store::readText(kBackgroundTimeFile);
            const auto since = background ? pm_values::number(fnd::Value(*background)) : std::nullopt;
            if (since && PMStringUtils::UTCTimeNowDouble() - *since > kNewSessionAfter) {
                Store::sharedInstance()->clearNotificationsAlreadyMarkedAsPrinted();
                post(kForceResetSessionNotification);
            }
            self->refreshNotificationData();
        } else if (!self->abortInitialization_) {
            self->initializeSDK();
        }
    });
}

// ---- small class functions

int PMPromoBoardSDK::numberOfPendingNotifications() { return Store::numOfPendingNotifications(true); }

void PMPromoBoardSDK::presentNotifications()
{
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    config.setCustomViewInit(false);
    config.setCustomViewSize(false);
    const auto client = sharedInstance();
    const bool connected = PMSDKWebService::isConnected();
    if (!client->sdkInitialized_) {
        // The network may be up while the service is down: each is said as
        // it is.
        showErrorAlert(connected ? "PROMPT_SERVICE_UNREACHABLE" : "PLEASE_CONNECT_TO_INTERNET");
        return;
    }
    if (!connected || !PMSDKWebService::serviceUnreachable()) {
        showPanel();  // which says itself that the network is off
        return;
    }
    // What the last request found may be minutes old, and the service back
    // since: it is asked now, and only that answer decides between the panel
    // and the alert. A tap while it is being asked adds nothing.
    if (client->newsAsked_.exchange(true))
        return;
    fnd::DispatchQueue::global()->async([client] {
        Store::refreshThen([client] {
            client->newsAsked_ = false;
            if (PMSDKWebService::serviceUnreachable())
                showErrorAlert("PROMPT_SERVICE_UNREACHABLE");
            else
                showPanel();
        });
    });
}

void PMPromoBoardSDK::showPanel()
{
    if (const auto hooks = currentPanelHooks(); hooks.show)
        hooks.show();
    else
        fnd::log("promotion client: no notification panel to show");
}

void PMPromoBoardSDK::showErrorAlert(const char* messageKey)
{
    fnd::DispatchQueue::main()->async([messageKey] {
        const PMTranslator& words = PMTranslator::sharedInstance();
        ui::AlertView::create(words.localizedStringForKey("ERROR"), words.localizedStringForKey(messageKey), {},
                              words.localizedStringForKey("CLOSE"))
            ->show();
    });
}

void PMPromoBoardSDK::presentFeedback()
{
    PMSDKConfig& config = PMSDKConfig::sharedInstance();
    config.setCustomViewInit(false);
    config.setCustomViewSize(false);
    if (!sharedInstance()->sdkInitialized_ || !PMSDKWebService::isConnected())
        return;
    if (const auto hooks = currentPanelHooks(); hooks.showFeedback)
        hooks.showFeedback();
    else
        fnd::log("promotion client: no notification panel to show the feedback form in");
}

std::shared_ptr<ui::View> PMPromoBoardSDK::promoboardViewWithFrame(ui::Rect frame)
{
    PMSDKConfig::sharedInstance().setCustomViewInit(true);
    PMSDKConfig::sharedInstance().setCustomViewSize(true);
    const auto hooks = currentPanelHooks();
    return hooks.embed ? hooks.embed(frame) : nullptr;
}

std::shared_ptr<ui::View> PMPromoBoardSDK::promoboardView()
{
    PMSDKConfig::sharedInstance().setCustomViewInit(true);
    PMSDKConfig::sharedInstance().setCustomViewSize(false);
    const auto hooks = currentPanelHooks();
    return hooks.embed ? hooks.embed(std::nullopt) : nullptr;
}

void PMPromoBoardSDK::closeNotifications()
{
    if (sharedInstance()->sdkInitialized_)
        post(kCloseSDKNotification);
}

void PMPromoBoardSDK::resetCache()
{
    PMSDKCache::resetEntireCache();
    PMSDKCache::sharedInstance().setAllItems({});
    Store::sharedInstance()->setNotifications({});
}

void PMPromoBoardSDK::abortInitialization() { sharedInstance()->abortInitialization_ = true; }
bool PMPromoBoardSDK::isInitialized() { return PMSDKConfig::sharedInstance().isInitialized(); }
bool PMPromoBoardSDK::isDisplayed() { return PMSDKConfig::sharedInstance().isDisplayed(); }
void PMPromoBoardSDK::useGradients(fnd::Value gradients)
{
    PMSDKConfig::sharedInstance().setGradients(std::move(gradients));
}
void PMPromoBoardSDK::useFullScreenStyle() { PMSDKConfig::sharedInstance().setStyle(PMSDKConfig::kStyleFullScreen); }
void PMPromoBoardSDK::useCustomValues(fnd::Value pairs)
{
    PMSDKConfig::sharedInstance().setCustomKeyValuePairs(std::move(pairs));
}
void PMPromoBoardSDK::pause() { PMSDKConfig::sharedInstance().setPaused(true); }
void PMPromoBoardSDK::resume() { PMSDKConfig::sharedInstance().setPaused(false); }
void PMPromoBoardSDK::showFeedbackButton(bool show) { PMSDKConfig::sharedInstance().setShowSendFeedbackButton(show); }
void PMPromoBoardSDK::setApplicationDelegate(std::weak_ptr<PMSDKApplicationDelegate> delegate)
{
    PMSDKConfig::sharedInstance().setApplicationDelegate(std::move(delegate));
}
void PMPromoBoardSDK::setUserID(std::string identifier)
{
    PMSDKConfig::sharedInstance().setCustomUserID(std::move(identifier));
}

bool PMPromoBoardSDK::setUserEmail(const std::optional<std::string>& email, bool modifiable)
{
    if (email)
        PMSDKCache::saveToCacheUsingFilename(fnd::Value(*email), kUserEmailFile);
    else
        PMSDKCache::deleteFileFromCacheWithName(kUserEmailFile);
    PMSDKConfig::sharedInstance().setEmailModifiable(modifiable);
    return true;
}

bool PMPromoBoardSDK::createAction(const std::string& name, PMSDKConfig::CustomTrigger action)
{
    if (!action)
        return false;
    PMSDKConfig::sharedInstance().setCustomTrigger(name, std::move(action));
    return true;
}

bool PMPromoBoardSDK::setDataValue(const std::string& key, fnd::Value value)
{
    PMSDKConfig::sharedInstance().setDataValue(key, std::move(value));
    return true;
}

std::string PMPromoBoardSDK::sharedUDID() { return PMStringUtils::PMUDID(); }

std::string PMPromoBoardSDK::getAFSDKVersionInfo()
{
    return "Promoserve PromoBoard SDK Version " + std::string(kVersion) + " (" + std::string(kBuild) + ")";
}

void PMPromoBoardSDK::resetForTesting()
{
    // A retry or a step left waiting would run in the next case, on its clock.
    fnd::RunLoop::main().cancelPreviousPerformRequests(this);
    std::lock_guard guard(lock_);
    if (sdkRefreshTimer_)
        sdkRefreshTimer_->invalidate();
    sdkRefreshTimer_.reset();
    armedInterval_ = 0;
    sessionID_.clear();
    pushTokenAsNSData_.reset();
    observers_.clear();
    serverSideObserver_.reset();
    badgeRetries_.clear();
    delayInitTime_ = 0;
    sdkInitialized_ = false;
    abortInitialization_ = false;
    newsAsked_ = false;
    recoCount_ = 0;
    sentBadgeCount_ = 0;
}
