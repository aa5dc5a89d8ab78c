#include "PromoboardSDK/client/PMSDKNotification.h"

#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"
#include "PromoboardSDK/service/PMServiceValues.h"
#include "PromoboardSDK/service/PMStringUtils.h"

namespace {

void replaceAll(std::string& text, std::string_view from, const std::string& to)
{
    for (size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
}

}  // namespace

std::string PMSDKNotification::finalText(const std::string& text)
{
    return PMStringUtils::removeLineBreaks(PMStringUtils::replaceSpecialKeysWithValues(text));
}

std::shared_ptr<PMSDKNotification> PMSDKNotification::notificationWithObject(const fnd::Value& object)
{
    if (!object.isDictionary())
        return nullptr;
    const auto identifier = pm_values::clampedInteger(object["id"], INT32_MIN, INT32_MAX);
    if (!identifier)
        return nullptr;
    auto record = std::make_shared<PMSDKNotification>();
    record->notificationID = int(*identifier);
    const auto integerKey = [&](std::string_view key, const std::function<void(int64_t)>& use) {
        if (const auto value = pm_values::clampedInteger(object[key], INT32_MIN, INT32_MAX))
            use(*value);
    };
    const auto textKey = [&](std::string_view key, const std::function<void(const std::string&)>& use) {
        if (const auto value = pm_values::text(object[key]))
            use(*value);
    };
    // The order is the service's contract: a later key wins over an earlier
    // one ("sponsored" over the type's, the big icon over the small one).
    integerKey("type", [&](int64_t value) {
        record->notificationType = int(value);
        if (value == kSponsoredType)
            record->isSponsored = 1;
    });
    integerKey("priority", [&](int64_t value) { record->priority = int(value); });
    if (const auto release = pm_values::integer(object["release_date"]))
        record->timestamp = *release;
    textKey("title", [&](const std::string& text) {
        record->title = text;
        record->titleFinal = finalText(text);
    });
    textKey("content", [&](const std::string& text) {
        record->content = text;
        record->contentFinal = finalText(text);
    });
    textKey("small_icon_url", [&](const std::string& url) {
        record->image_url = url;
        record->useSmallIcon = 1;
    });
    textKey("gray_small_icon_url", [&](const std::string& url) {
        record->gray_image_url = url;
        record->useSmallIcon = 1;
    });
    textKey("icon_url", [&](const std::string& url) {
        record->image_url = url;
        record->useSmallIcon = 0;
    });
    textKey("gray_icon_url", [&](const std::string& url) {
        record->gray_image_url = url;
        record->useSmallIcon = 0;
    });
    integerKey("sponsored", [&](int64_t sponsored) { record->isSponsored = int(sponsored); });
    record->setRawJson(object);
    return record;
}

void PMSDKNotification::setIsReadWithoutSavingFiles(bool read)
{
    if (!isTest())
        isRead_ = read;
}

void PMSDKNotification::setIsRead(bool read)
{
    if (isTest())
        return;
    isRead_ = read;
    PMPromoBoardNotificationTableDelegate::saveNotificationsOfType(notificationType);
    PMPromoBoardNotificationTableDelegate::saveReadTimeForNotificationID(notificationID);
    PMPromoBoardNotificationTableDelegate::saveNotificationsThatHaveBeenRead(notificationID);
}

fnd::Value PMSDKNotification::rawJson() const
{
    std::lock_guard guard(rawLock_);
    return rawJson_;
}

void PMSDKNotification::setRawJson(fnd::Value object)
{
    std::lock_guard guard(rawLock_);
    rawJson_ = object.isDictionary() ? std::move(object) : fnd::Value(fnd::Value::Dictionary{});
}

void PMSDKNotification::updateRawJson(const std::function<void(fnd::Value&)>& change)
{
    std::lock_guard guard(rawLock_);
    change(rawJson_);
}

fnd::Value PMSDKNotification::rawValue(std::string_view key) const
{
    std::lock_guard guard(rawLock_);
    const fnd::Value* value = rawJson_.find(key);
    return value ? *value : fnd::Value();
}

std::string PMSDKNotification::replaceVariables(std::string_view text, const PMSDKNotification* data)
{
    std::string result(text);
    const std::string device = PMSDKDeviceIntrospection::UDID();
    replaceAll(result, "[DID]", device);
    replaceAll(result, "[UDID]", device);
    replaceAll(result, "[SDKTOKEN]", PMSDKConfig::sharedInstance().PromoserveAPIkey());
    if (data) {
        replaceAll(result, "[TYPE]", std::to_string(data->notificationType));
        replaceAll(result, "[NID]", std::to_string(data->notificationID));
    }
    return PMStringUtils::replaceSpecialKeysWithValues(result);
}

void PMSDKNotification::encodeWithCoder(fnd::KeyedArchiver& coder) const
{
    coder.encodeBool(isRead_, "isRead");
    coder.encodeInt(notificationID, "notificationID");
    coder.encodeInt(notificationType, "notificationType");
    coder.encodeInt(isSponsored, "isSponsored");
    coder.encodeInt(useSmallIcon, "useSmallIcon");
    coder.encodeInt(priority, "priority");
    coder.encodeInt(timestamp, "timestamp");
    coder.encodeString(title, "title");
    coder.encodeString(content, "content");
    coder.encodeString(image_url, "image_url");
    coder.encodeString(gray_image_url, "gray_image_url");
    coder.encodeValue(rawJson(), "rawJson");
}

std::shared_ptr<PMSDKNotification> PMSDKNotification::initWithCoder(fnd::KeyedUnarchiver& coder)
{
    auto record = std::make_shared<PMSDKNotification>();
    record->isRead_ = coder.decodeBoolForKey("isRead");
    record->notificationID = coder.decodeIntForKey("notificationID");
    record->notificationType = coder.decodeIntForKey("notificationType");
    record->isSponsored = coder.decodeIntForKey("isSponsored");
    record->useSmallIcon = coder.decodeIntForKey("useSmallIcon");
    record->priority = coder.decodeIntForKey("priority");
    record->timestamp = coder.decodeInt64ForKey("timestamp");
    // The shown texts are not archived: both forms become the resolved text,
    // so placeholders follow the device's current values.
    if (const auto title = coder.decodeStringForKey("title"))
        record->title = record->titleFinal = finalText(*title);
    if (const auto content = coder.decodeStringForKey("content"))
        record->content = record->contentFinal = finalText(*content);
    record->image_url = coder.decodeStringForKey("image_url").value_or("");
    record->gray_image_url = coder.decodeStringForKey("gray_image_url").value_or("");
    record->setRawJson(coder.decodeValueForKey("rawJson"));
    return record;
}
