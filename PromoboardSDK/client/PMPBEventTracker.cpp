#include "PromoboardSDK/client/PMPBEventTracker.h"

#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/client/PMStoreFiles.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMStringUtils.h"

#include "uikit/Application.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"

#include <cstdio>

std::shared_ptr<PMPBEventTracker> PMPBEventTracker::sharedInstance()
{
    static const auto shared = std::make_shared<PMPBEventTracker>();
    return shared;
}

bool PMPBEventTracker::namesNotification(int code)
{
    switch (code) {
    case kOpened:
    case kShownUnread:
    case kDroppedAsInstalled:
    case kAppStorePromptDeclined:
    case kLeavePromptDeclined:
    case kShownRead:
    case kOpenedByIdentifier: return true;
    default: return false;
    }
}

fnd::Value PMPBEventTracker::makeRecord(int code, int notificationID)
{
    fnd::Value record = fnd::Value::dictionary({{"e", code}, {"t", PMStringUtils::UTCTimeNowDouble()}});
    if (namesNotification(code)) {
        record.set("id", notificationID);
        if (const auto target = PMPromoBoardNotificationTableDelegate::sharedInstance()->targetAppID(notificationID))
            record.set("ta", *target);
    }
    return record;
}

void PMPBEventTracker::addEvent(int code, int notificationID)
{
    fnd::DispatchQueue::global()->async(
        [code, notificationID] { sharedInstance()->recordEvent(code, notificationID); });
}

void PMPBEventTracker::recordEvent(int code, int notificationID)
{
    const fnd::Value record = makeRecord(code, notificationID);
    std::lock_guard guard(filesLock_);
    append(isUploading_ ? kSessionDataTempFile : kSessionDataFile, record);
}

void PMPBEventTracker::append(std::string_view file, const fnd::Value& record)
{
    fnd::Value::Array records = pm_store::readArray(file).value_or(fnd::Value::Array{});
    records.push_back(record);
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(std::move(records)), file);
}

void PMPBEventTracker::sendSessionData() { sharedInstance()->upload(); }

void PMPBEventTracker::upload()
{
    // The request layer drops a raw request unanswered while offline: an
    // upload started then would leave the tracker uploading for good.
    if (!PMSDKWebService::isConnected())
        return;
    fnd::Value::Array records;
    {
        std::lock_guard guard(filesLock_);
        if (isUploading_ || !pm_store::exists(kSessionDataFile))
            return;
        isUploading_ = true;
        records = pm_store::readArray(kSessionDataFile).value_or(fnd::Value::Array{});
    }
    // The service wants each event's age; the file keeps the recorded times.
    const double now = PMStringUtils::UTCTimeNowDouble();
    for (fnd::Value& record : records)
        if (record.isDictionary())
            record.set("t", now - record["t"].doubleValue());
    const fnd::Value parameters = fnd::Value::dictionary({
        {"events", PMStringUtils::getJSONstringFromObject(fnd::Value(std::move(records)))},
        {"deviceid", PMStringUtils::PMUDID()},
        {"sdktoken", PMSDKConfig::sharedInstance().PromoserveAPIkey()},
    });
    PMSDKWebService::getResponseFromService(kEventsService, parameters, "POST", true, shared_from_this(), false, 0);
}

void PMPBEventTracker::PMWSresponse(const fnd::Value& result, const std::optional<fnd::Error>& error)
{
    const bool acknowledged = !error && result.isData() &&
        std::string_view(reinterpret_cast<const char*>(result.data().data()), result.data().size()) == kAcknowledgement;
    std::lock_guard guard(filesLock_);
    if (!acknowledged) {
        mergeLocked();
    } else if (pm_store::exists(kSessionDataTempFile)) {
        // One rename: the sent records go and the newer ones take their
        // place in a single step, whatever happens to the process.
        if (std::rename(PMSDKCache::pathForHash(PMSDKCache::hashForName(kSessionDataTempFile)).c_str(),
                        PMSDKCache::pathForHash(PMSDKCache::hashForName(kSessionDataFile)).c_str()) != 0)
            fnd::log("promotion client: the waiting events could not become the main event file");
    } else {
        PMSDKCache::deleteFileFromCacheWithName(kSessionDataFile);
    }
    isUploading_ = false;
}

void PMPBEventTracker::mergeTempSessionDataIntoMainSessionDataFile()
{
    std::lock_guard guard(filesLock_);
    mergeLocked();
}

void PMPBEventTracker::mergeLocked()
{
    if (!pm_store::exists(kSessionDataTempFile))
        return;
    fnd::Value::Array records = pm_store::readArray(kSessionDataFile).value_or(fnd::Value::Array{});
    for (fnd::Value& record : pm_store::readArray(kSessionDataTempFile).value_or(fnd::Value::Array{}))
        records.push_back(std::move(record));
    PMSDKCache::saveToCacheUsingFilename(fnd::Value(std::move(records)), kSessionDataFile);
    PMSDKCache::deleteFileFromCacheWithName(kSessionDataTempFile);
}

void PMPBEventTracker::addObservers()
{
    const auto tracker = sharedInstance();
    std::lock_guard guard(tracker->observersLock_);
    if (!tracker->observers_.empty())
        return;
    for (std::string_view name :
         {ui::kApplicationDidBecomeActiveNotification, ui::kApplicationWillTerminateNotification,
          ui::kApplicationDidEnterBackgroundNotification})
        tracker->observers_.push_back(fnd::NotificationCenter::defaultCenter().observe(
            name, nullptr, [](const fnd::Notification&) { sendSessionData(); }));
}

void PMPBEventTracker::removeObservers()
{
    const auto tracker = sharedInstance();
    std::lock_guard guard(tracker->observersLock_);
    tracker->observers_.clear();
}

void PMPBEventTracker::resetForTesting()
{
    removeObservers();
    std::lock_guard guard(filesLock_);
    isUploading_ = false;
}
