#pragma once

#include "uikit/Types.h"

#include "foundation/Value.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>

// The host application's listener for the client's outcomes (declared by the
// client's facade).
class PMSDKApplicationDelegate;

// The promotion client's one configuration: the notification panel's style
// (a table of named metrics and fonts) and the run-time state the facade sets
// from the host's calls and the panel and the store read.
//
// Used from the main thread and from the client's queues at once: the flags
// and counters are atomic, and the texts, tables and the delegate sit behind
// one lock and are handed out as copies.
class PMSDKConfig {
public:
    static constexpr std::string_view kStyleDefault = "kPMSDKStyleDefault";
    // The designed name, capital C and all: hosts pass it as it is.
    static constexpr std::string_view kStyleFullScreen = "kPMSDKStyleFullSCreen";

    // An action the host registered under a trigger name, called with the
    // variables of the notification that fires it (null when it has none).
    using CustomTrigger = std::function<void(const fnd::Value& vars)>;

    static PMSDKConfig& sharedInstance();

    // The style. On a pad every name ends as the default style; a name that
    // is neither style's sets the default style too.
    void setStyle(std::string_view style);
    std::string style() const;
    // Creates the configuration when needed and loads the table for the
    // name (the default one on a pad, where the style is reset too); the
    // style name itself is left as it was on a phone.
    static void initWithConfigType(std::string_view style);
    void loadDefaultScreenConfig();
    void loadFullScreenConfig();
    fnd::Value::Dictionary config() const;
    void setConfig(fnd::Value::Dictionary table) { setLocked(config_, std::move(table)); }

    // Lookups in the current style table: the text (a number's %@ text) or "", the number or 0,
    // the alignment or left (also for a number outside left..right), the
    // value or null.
    static std::string stringFromKey(std::string_view key);
    static float floatFromKey(std::string_view key);
    static ui::TextAlignment alignmentFromKey(std::string_view key);
    static fnd::Value objectFromKey(std::string_view key);

    // True when the device reports the pad idiom: always, outside tests.
    static bool isIPad();

    // ---- run-time state (texts empty when not set)
    std::string PromoserveAPIkey() const { return locked(PromoserveAPIkey_); }
    void setPromoserveAPIkey(std::string key) { setLocked(PromoserveAPIkey_, std::move(key)); }
    std::string customUserID() const { return locked(customUserID_); }
    void setCustomUserID(std::string id) { setLocked(customUserID_, std::move(id)); }
    // The host's placeholder values; null when the host gave none.
    fnd::Value customKeyValuePairs() const { return locked(customKeyValuePairs_); }
    void setCustomKeyValuePairs(fnd::Value pairs) { setLocked(customKeyValuePairs_, std::move(pairs)); }
    fnd::Value gradients() const { return locked(gradients_); }
    void setGradients(fnd::Value gradients) { setLocked(gradients_, std::move(gradients)); }
    std::map<std::string, CustomTrigger> customTriggers() const { return locked(customTriggers_); }
    void setCustomTrigger(const std::string& name, CustomTrigger trigger);
    fnd::Value::Dictionary dataValues() const { return locked(dataValues_); }
    void setDataValue(const std::string& key, fnd::Value value);
    std::string appid() const { return locked(appid_); }
    void setAppid(std::string appid) { setLocked(appid_, std::move(appid)); }
    // Not owned: the host keeps its delegate.
    std::weak_ptr<PMSDKApplicationDelegate> applicationDelegate() const { return locked(applicationDelegate_); }
    void setApplicationDelegate(std::weak_ptr<PMSDKApplicationDelegate> delegate)
    {
        setLocked(applicationDelegate_, std::move(delegate));
    }

    bool handleBadgeCount() const { return handleBadgeCount_; }
    void setHandleBadgeCount(bool on) { handleBadgeCount_ = on; }
    bool handleBadgeCountRemotely() const { return handleBadgeCountRemotely_; }
    void setHandleBadgeCountRemotely(bool on) { handleBadgeCountRemotely_ = on; }
    bool isDisplayed() const { return isDisplayed_; }
    void setIsDisplayed(bool on) { isDisplayed_ = on; }
    bool isInitialized() const { return isInitialized_; }
    void setIsInitialized(bool on) { isInitialized_ = on; }
    bool isInBackgroundMode() const { return isInBackgroundMode_; }
    void setIsInBackgroundMode(bool on) { isInBackgroundMode_ = on; }
    int32_t prevBadgeCounter() const { return prevBadgeCounter_; }
    void setPrevBadgeCounter(int32_t count) { prevBadgeCounter_ = count; }
    bool emailModifiable() const { return emailModifiable_; }
    void setEmailModifiable(bool on) { emailModifiable_ = on; }
    int32_t pushInitializeRetries() const { return pushInitializeRetries_; }
    void setPushInitializeRetries(int32_t count) { pushInitializeRetries_ = count; }
    int32_t pushOpenNotificationRetries() const { return pushOpenNotificationRetries_; }
    void setPushOpenNotificationRetries(int32_t count) { pushOpenNotificationRetries_ = count; }
    bool customViewInit() const { return customViewInit_; }
    void setCustomViewInit(bool on) { customViewInit_ = on; }
    bool customViewSize() const { return customViewSize_; }
    void setCustomViewSize(bool on) { customViewSize_ = on; }
    bool paused() const { return paused_; }
    void setPaused(bool on) { paused_ = on; }
    bool showSendFeedbackButton() const { return showSendFeedbackButton_; }
    void setShowSendFeedbackButton(bool on) { showSendFeedbackButton_ = on; }

    // Every field back to its value after creation (tests).
    void resetForTesting();

    PMSDKConfig(const PMSDKConfig&) = delete;
    PMSDKConfig& operator=(const PMSDKConfig&) = delete;

private:
    PMSDKConfig();
    void setInitialValues();

    template <class T>
    T locked(const T& field) const
    {
        std::lock_guard guard(lock_);
        return field;
    }
    template <class T>
    void setLocked(T& field, T value)
    {
        std::lock_guard guard(lock_);
        field = std::move(value);
    }

    mutable std::mutex lock_;
    std::string PromoserveAPIkey_;
    std::string customUserID_;
    fnd::Value::Dictionary config_;
    fnd::Value customKeyValuePairs_;
    fnd::Value gradients_;
    std::string style_;
    std::map<std::string, CustomTrigger> customTriggers_;
    fnd::Value::Dictionary dataValues_;
    std::string appid_;
    std::weak_ptr<PMSDKApplicationDelegate> applicationDelegate_;

    std::atomic<bool> handleBadgeCount_;
    std::atomic<bool> handleBadgeCountRemotely_;
    std::atomic<bool> isDisplayed_;
    std::atomic<bool> isInitialized_;
    std::atomic<bool> isInBackgroundMode_;
    std::atomic<int32_t> prevBadgeCounter_;
    std::atomic<bool> emailModifiable_;
    std::atomic<int32_t> pushInitializeRetries_;
    std::atomic<int32_t> pushOpenNotificationRetries_;
    std::atomic<bool> customViewInit_;
    std::atomic<bool> customViewSize_;
    std::atomic<bool> paused_;
    std::atomic<bool> showSendFeedbackButton_;
};
