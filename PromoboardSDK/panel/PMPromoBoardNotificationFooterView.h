#pragma once

#include "PromoboardSDK/views/PMSDKGradientButton.h"

#include "uikit/Button.h"
#include "uikit/View.h"

#include "graphics/Image.h"

#include <memory>
#include <string>
#include <string_view>

// Who hears the footer's send-feedback and mark-all-as-read buttons: the
// panel.
class PMPromoBoardNotificationFooterViewDelegate {
public:
    virtual ~PMPromoBoardNotificationFooterViewDelegate() = default;
    virtual void actionSendFeedback(ui::Control* /*sender*/) {}
    virtual void actionClear(ui::Control* /*sender*/) {}
};

// The bar under the notification list: send feedback (right), mark all as
// read (left) and, while a page opened from the list is shown, back. The
// buttons are twice as wide on a pad. The two icons come from the service's
// static-image host, each request tagged with the button it belongs to.
class PMPromoBoardNotificationFooterView : public ui::View {
public:
    static constexpr std::string_view kFeedbackIconPath = "sdk/ios/feedback@2x.png";
    static constexpr std::string_view kMarkAsReadIconPath = "sdk/ios/read@2x.png";
    static constexpr std::string_view kFeedbackTag = "feedbackTag";
    static constexpr std::string_view kMarkAsReadTag = "markAsReadTag";

    // Builds the footer and fetches the two icons.
    static std::shared_ptr<PMPromoBoardNotificationFooterView> initWithFrame(const ui::Rect& frame);
    explicit PMPromoBoardNotificationFooterView(const ui::Rect& frame);

    void actionSendFeedback(ui::Control* sender);
    void actionClear(ui::Control* sender);
    // A decoded icon for the request tagged `tag` to `url`; main thread
    // only. Lands on the tag's button while `url` is still that button's.
    void showIcon(std::string_view tag, const std::string& url, gfx::ImageRef image);

    void drawRect(const ui::Rect& rect) override;

    const std::shared_ptr<PMSDKGradientButton>& feedbackButton() const { return feedbackButton_; }
    const std::shared_ptr<PMSDKGradientButton>& clearButton() const { return clearButton_; }
    // Its action is the panel's.
    const std::shared_ptr<PMSDKGradientButton>& backButton() const { return backButton_; }
    // Kept for the panel; the footer never fills it.
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    const std::weak_ptr<PMPromoBoardNotificationFooterViewDelegate>& delegate() const { return delegate_; }
    void set_delegate(std::weak_ptr<PMPromoBoardNotificationFooterViewDelegate> d) { delegate_ = std::move(d); }

private:
    void fetchIcon(std::string_view path, std::string_view tag);
    std::string& iconURL(std::string_view tag);

    std::shared_ptr<PMSDKGradientButton> feedbackButton_;
    std::shared_ptr<PMSDKGradientButton> clearButton_;
    std::shared_ptr<PMSDKGradientButton> backButton_;
    std::shared_ptr<ui::Button> closeButton_;
    std::weak_ptr<PMPromoBoardNotificationFooterViewDelegate> delegate_;
    std::string feedbackIconURL_;
    std::string markAsReadIconURL_;
};
