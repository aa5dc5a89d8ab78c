#pragma once

#include "ToolTipsManager/ToolTipsManagerDelegate.h"

#include "uikit/AlertView.h"
#include "uikit/Button.h"
#include "uikit/View.h"

#include "foundation/Value.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// One-time hints: each has a key, and the user's answer (show it again, or
// never) is remembered in the user defaults. A hint shows as an overlay on
// the key window with a dismiss and a don't-show button; its answer can also
// come from an alert (button 0: never again). Main thread only.
class ToolTipsManager : public ui::AlertViewDelegate, public std::enable_shared_from_this<ToolTipsManager> {
public:
    // key -> YES (show again) / NO (never); an absent key counts as YES.
    static constexpr std::string_view kShowingToolTipsDictionaryKey = "ToolTipsManagerShowingToolTipsDictionaryKey";
    static constexpr double kFadeSeconds = 0.6;
    static constexpr std::string_view kBackImageName = "tooltip_back.png";
    static constexpr std::string_view kDontShowImageName = "dontshow_btn.png";
    static constexpr std::string_view kDismissImageName = "dismiss_btn.png";

    static std::shared_ptr<ToolTipsManager> sharedToolTipsManager();
    // A manager of its own (the shared one is made this way).
    static std::shared_ptr<ToolTipsManager> create();

    // Loaded from the user defaults on first use.
    const fnd::Value::Dictionary& toolTipsShowingDictionary();
    // Every hint shows again.
    void resetTooltips();

    // NO, showing nothing, for a hint answered "never again" (or with no
    // window to show it on); else the hint replaces any shown one (whose
    // delegate is not told) and fades in, and the answer is YES.
    bool showToolTipWithKey(const std::string& key, const std::string& message,
                            std::weak_ptr<ToolTipsManagerDelegate> delegate);
    // Closes the shown hint, fading it out when animated; then tells the
    // delegate once and forgets it. Nothing happens without a hint.
    void closeCurrentToolTipAnimated(bool animated);

    std::shared_ptr<ToolTipsManagerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<ToolTipsManagerDelegate> delegate) { delegate_ = std::move(delegate); }

    // The shown overlay, or null.
    ui::View* overlay() const { return overlay_.get(); }

    // The alert's answer for the current hint: button 0 is "never again".
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;

private:
    ToolTipsManager() = default;
    std::shared_ptr<ui::View> makeOverlay(const std::string& message);
    std::shared_ptr<ui::Button> makeAnswerButton(std::string_view imageName, bool showAgain);
    void storeAnswer(bool showAgain);
    void answer(bool showAgain);
    void closeNow();

    std::optional<fnd::Value::Dictionary> showing_;
    std::string currentKey_;
    std::shared_ptr<ui::View> overlay_;
    std::weak_ptr<ToolTipsManagerDelegate> delegate_;
};
