#pragma once

#include "foundation/KeyedArchiver.h"
#include "foundation/KeyedUnarchiver.h"
#include "foundation/Value.h"

#include <atomic>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>

// One promotional notification as the device keeps it: the typed fields the
// list, the rules and the cell read, the display texts with their
// placeholders resolved, and the service's whole object (`rawJson`), from
// which the rules, the taps and the usage events read further keys.
//
// Records are shared between the store's worker threads and the main
// thread: `rawJson` sits behind the record's own mutex and is handed out as
// a copy; the read mark and the type are atomic (a tap may set the type
// from the service's "action" while the store's worker reads it unlocked).
// The other fields are written while the record is being filled and
// afterwards only under the store's list lock.
class PMSDKNotification final : public fnd::Archivable {
public:
    static constexpr const char* kArchiveClassName = "PMSDKNotification";
    static constexpr int kDefaultPriority = 10;
    // Types that are recommendations (counted apart for the badge; 6 is also sponsored).
    static constexpr int kSponsoredType = 6;
    static constexpr int kRecommendationType = 7;

    PMSDKNotification() = default;

    // A record filled from the service's object, later keys winning (see the
    // .cpp for the order); null without a usable "id". Keys of the wrong
    // type are skipped, never the record.
    static std::shared_ptr<PMSDKNotification> notificationWithObject(const fnd::Value& object);

    int notificationID = 0;
    std::atomic<int> notificationType = 0;
    int isSponsored = 0;
    std::string title, titleFinal, content, contentFinal;
    std::string image_url, gray_image_url;
    int useSmallIcon = 0;
    int priority = kDefaultPriority;
    int64_t timestamp = 0;

    bool isRead() const { return isRead_; }
    // Both leave a test notification unread. The second also persists the
    // read state through the store (type cache, read time, read list).
    void setIsReadWithoutSavingFiles(bool read);
    void setIsRead(bool read);

    fnd::Value rawJson() const;
    void setRawJson(fnd::Value object);
    // Reads and changes `rawJson` in one step under its lock.
    void updateRawJson(const std::function<void(fnd::Value&)>& change);
    // One key of `rawJson`, null when missing.
    fnd::Value rawValue(std::string_view key) const;
    // A test notification: never pending, never marked read.
    bool isTest() const { return rawValue("test").isNull() == false; }

    // Ascending by release date (the store reverses for newest first).
    static bool sortByTimestamp(const PMSDKNotification& a, const PMSDKNotification& b)
    {
        return a.timestamp < b.timestamp;
    }

    // "[DID]" and "[UDID]" become the device identifier, "[SDKTOKEN]" the API
    // key; with a record also "[TYPE]" and "[NID]" its type and identifier;
    // then the common placeholders are resolved.
    static std::string replaceVariables(std::string_view text, const PMSDKNotification* data);

    std::string archiveClassName() const override { return kArchiveClassName; }
    void encodeWithCoder(fnd::KeyedArchiver& coder) const override;
    static std::shared_ptr<PMSDKNotification> initWithCoder(fnd::KeyedUnarchiver& coder);

private:
    // The shown text: placeholders resolved and line breaks removed.
    static std::string finalText(const std::string& text);

    std::atomic<bool> isRead_ = false;
    mutable std::mutex rawLock_;
    fnd::Value rawJson_ = fnd::Value(fnd::Value::Dictionary{});
};

using PMSDKNotificationRef = std::shared_ptr<PMSDKNotification>;
