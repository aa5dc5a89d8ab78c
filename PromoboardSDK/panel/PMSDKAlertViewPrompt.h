#pragma once

#include "PromoboardSDK/client/PMSDKNotification.h"

#include "uikit/AlertView.h"

#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>

// A yes/no alert in front of an outside destination (action 1 the store,
// 2 the web browser). Accepting goes there; refusing records usage event 11
// (store) or 12 (browser) for the prompt's notification.
class PMSDKAlertViewPrompt final : public ui::AlertViewDelegate,
                                   public std::enable_shared_from_this<PMSDKAlertViewPrompt> {
public:
    static constexpr int kStoreAction = 1;
    static constexpr int kWebBrowserAction = 2;
    static constexpr int kLoadingViewTag = 249;
    static constexpr std::string_view kOpenURLNotification = "PMNotificationWindowOpenURL";

    static std::shared_ptr<PMSDKAlertViewPrompt>
    initWithTitle(const std::string& title, const std::string& text, int action, const std::string& cancelButton,
                  const std::string& otherButton, std::shared_ptr<PMSDKNotification> note,
                  const std::optional<std::string>& url, const std::optional<fnd::Value>& safariDictionary);

    // Shown on the main queue.
    void show();
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

    const std::shared_ptr<ui::AlertView>& prompt() const { return prompt_; }
    const std::string& text() const { return text_; }
    int action() const { return action_; }
    std::shared_ptr<ui::View> parentWindow() const { return parentWindow_.lock(); }
    void setParentWindow(std::weak_ptr<ui::View> window) { parentWindow_ = std::move(window); }
    const std::string& url() const { return url_; }
    const std::shared_ptr<PMSDKNotification>& note() const { return note_; }
    const fnd::Value& safariDictionary() const { return safariDictionary_; }
    int notificationID() const { return notificationID_; }
    void setNotificationID(int identifier) { notificationID_ = identifier; }

private:
    PMSDKAlertViewPrompt() = default;

    std::shared_ptr<ui::AlertView> prompt_;
    std::string text_;
    int action_ = 0;
    std::weak_ptr<ui::View> parentWindow_;
    std::string url_;
    std::shared_ptr<PMSDKNotification> note_;
    fnd::Value safariDictionary_ = fnd::Value::Dictionary{};
    int notificationID_ = 0;
};
