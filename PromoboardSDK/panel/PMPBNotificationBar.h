#pragma once

#include "uikit/Label.h"
#include "uikit/LayerAnimation.h"
#include "uikit/TabBarController.h"
#include "uikit/View.h"

#include "foundation/NotificationCenter.h"
#include "foundation/ObservationToken.h"
#include "foundation/Value.h"

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The count bubble: a label that has its bar lay out again whenever its
// text changes (the bubble is sized to its text).
class PMPBCountBubble final : public ui::Label {
public:
    using ui::Label::Label;
    void setText(std::string text);
    void setTextChangeHandler(std::function<void()> handler) { textChanged_ = std::move(handler); }

private:
    std::function<void()> textChanged_;
};

// A 44-point strip for the bottom of a host screen: "You have new
// notifications" or "You have no new notifications" (or the service's
// translations) beside a bubble with the pending count; touching it opens
// the notification panel. It follows the client through notifications:
// hidden while the panel is open, back by count when it closes, its texts
// replaced when the service's string table arrives. It slides or flips out
// of view and back. Nothing in the application creates one: it is offered to
// hosts that place one themselves.
//
// Display settings: 2 (the default) takes the service's texts, 1 keeps the
// built-in English ones, any other value has no built-in texts. The
// service's texts are cached in the property list "PMNotificationBarStrings"
// in the caches folder.
class PMPBNotificationBar : public ui::View, public ui::LayerAnimationDelegate {
public:
    static constexpr ui::Float kBarHeight = 44;
    static constexpr int kTakesServiceTexts = 2;
    static constexpr int kKeepsEnglishTexts = 1;
    enum AnimationStyle : int { kSlideVertically = 0, kSlideRight = 1, kSlideLeft = 2, kFlip = 3 };
    static constexpr double kFadeDuration = 0.5;
    static constexpr double kMoveDuration = 0.6;
    // The flip's hidden angle (three quarters of a turn back).
    static constexpr double kFlippedAway = -4.712389;
    static constexpr std::string_view kFlipKey = "flip";
    static constexpr std::string_view kFlipBackKey = "flipBack";

    static constexpr std::string_view kStringsFile = "PMNotificationBarStrings";
    static constexpr std::string_view kNewKey = "YOU_HAVE_NOTIFS";
    static constexpr std::string_view kNoneKey = "YOU_DONT_HAVE_NOTIFS";
    static constexpr std::string_view kEnglishNew = "You have new notifications";
    static constexpr std::string_view kEnglishNone = "You have no new notifications";
    // Posted by the panel when it opens.
    static constexpr std::string_view kNotificationsLoadedNotification = "PMNotificationsHaveBeenLoaded";

    // In the frame's bottom 44 points, full width (its origin is ignored).
    static std::shared_ptr<PMPBNotificationBar> initWithFrame(const ui::Rect& frame,
                                                              int displaySetting = kTakesServiceTexts);
    // On top of a 44-point bottom toolbar inside the frame.
    static std::shared_ptr<PMPBNotificationBar>
    initWithFrameContainingBottomToolbar(const ui::Rect& frame, int displaySetting = kTakesServiceTexts);
    // Just above the controller's tab bar.
    static std::shared_ptr<PMPBNotificationBar> initWithTabBarController(const ui::TabBarController& controller,
                                                                         int displaySetting = kTakesServiceTexts);
    PMPBNotificationBar(const ui::Rect& frame, int displaySetting);

    // ---- showing and hiding
    // From alpha 0 only, and once the client is initialised.
    void showBar();
    // From alpha 1 only.
    void hideBar();
    void fadeTo(float alpha);
    void slideUp();
    void slideDown();

    // ---- following the client
    // With the counter notification, or none.
    void updateNotificationsCounter2(const fnd::Notification* notification);
    void notificationsAreLoaded() { hideBar(); }
    void notificationsAreUnloaded();
    void sdkIsInitialized() { updateNotificationsCounter2(nullptr); }
    void sdkIsInitializing() {}
    void dictionaryUpdated();
    void saveLocalizedStringsWithDictionary(const fnd::Value::Dictionary& strings);
    void loadLocalizedStrings();
    void addObservers2();
    void removeObservers2() { observers_.clear(); }
    static std::string stringsFilePath();

    // ---- drawing and touch
    void layoutSubviews() override;
    void drawRect(const ui::Rect& rect) override;
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;

    // ---- fields
    bool showWhenCountIsZero() const { return showWhenCountIsZero_; }
    // YES shows a hidden bar; NO hides it while nothing is pending.
    void setShowWhenCountIsZero(bool show);
    bool shouldBeVisible() const { return shouldBeVisible_; }
    void setShouldBeVisible(bool visible) { shouldBeVisible_ = visible; }
    bool localeHasBeenSet() const { return localeHasBeenSet_; }
    int animationStyle() const { return animationStyle_; }
    void setAnimationStyle(int style) { animationStyle_ = style; }
    const std::shared_ptr<PMPBCountBubble>& notificationCountLabel() const { return notificationCountLabel_; }
    const ui::Color& lightColor() const { return lightColor_; }
    void setLightColor(const ui::Color& color);
    const ui::Color& darkColor() const { return darkColor_; }
    // Also the bubble's text colour.
    void setDarkColor(const ui::Color& color);
    const ui::Color& textColor() const { return textColor_; }
    // The message's colour too; none leaves everything as it is.
    void setTextColor(const std::optional<ui::Color>& color);
    const std::optional<ui::Color>& borderColor() const { return borderColor_; }
    void setBorderColor(std::optional<ui::Color> color) { borderColor_ = std::move(color); }
    bool hasGlossyEffect() const { return hasGlossyEffect_; }
    void setHasGlossyEffect(bool glossy);
    const std::shared_ptr<ui::Label>& lblNotification() const { return lblNotification_; }
    const std::string& youHaveNewNotifications() const { return youHaveNewNotifications_; }
    const std::string& youDoNotHaveNewNotifications() const { return youDoNotHaveNewNotifications_; }
    int displaySetting() const { return displaySetting_; }

private:
    static std::shared_ptr<PMPBNotificationBar> made(const ui::Rect& frame, int displaySetting);
    void useEnglishTextsWhenNone();
    void move(bool up);

    bool showWhenCountIsZero_ = false;
    bool shouldBeVisible_ = false;
    bool localeHasBeenSet_ = false;
    int animationStyle_ = kSlideVertically;
    std::shared_ptr<PMPBCountBubble> notificationCountLabel_;
    ui::Color lightColor_;
    ui::Color darkColor_;
    ui::Color textColor_;
    std::optional<ui::Color> borderColor_;
    bool hasGlossyEffect_ = false;
    std::shared_ptr<ui::Label> lblNotification_;
    std::string youHaveNewNotifications_;
    std::string youDoNotHaveNewNotifications_;
    int displaySetting_;
    std::vector<fnd::ObservationToken> observers_;  // last: ends before the fields its blocks use
};
