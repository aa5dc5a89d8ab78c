#pragma once

#include "PromoboardSDK/views/PMSDKGradientButton.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/View.h"

#include "graphics/Image.h"

#include "foundation/ObservationToken.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// Who hears the header's close control when the panel does not hook it
// itself.
class PMPromoBoardNotificationHeaderViewDelegate {
public:
    virtual ~PMPromoBoardNotificationHeaderViewDelegate() = default;
    virtual void actionClose(ui::Control* sender) = 0;
};

// The top of the notification panel: the title with the pending count and
// the close control. The configuration's style picks the look: a plain
// button with "CLOSE" and the service's icon, or (full-screen) a gradient
// button over a grey gradient between two hairlines. The background stays
// clear in the default style so that the panel's plate shows through.
class PMPromoBoardNotificationHeaderView : public ui::View {
public:
    static constexpr std::string_view kCloseIconPath = "sdk/ios/close.png";

    // Builds the header for the current style, starts observing the counter
    // notification and fetches the close icon (default style).
    static std::shared_ptr<PMPromoBoardNotificationHeaderView> initWithFrame(const ui::Rect& frame);
    explicit PMPromoBoardNotificationHeaderView(const ui::Rect& frame);
    ~PMPromoBoardNotificationHeaderView() override;

    // The title with the pending count (recommendations included).
    void updateNotificationsCounter();
    void addObservers();
    void removeObservers();
    void actionClose(ui::Control* sender);
    // A decoded close icon for the request of `url`; main thread only.
    void showCloseIcon(const std::string& url, gfx::ImageRef image);

    // ---- fields
    float red() const { return red_; }
    float green() const { return green_; }
    float blue() const { return blue_; }
    float headerHeight() const { return headerHeight_; }
    const ui::Rect& headerFrame() const { return headerFrame_; }
    const std::shared_ptr<ui::Label>& notificationsLabel() const { return notificationsLabel_; }
    // Kept for the panel; the header never fills it.
    const std::shared_ptr<ui::Label>& closeLabel() const { return closeLabel_; }
    // Null in the full-screen style.
    const std::shared_ptr<ui::ImageView>& closeIcon() const { return closeIcon_; }
    // A PMSDKGradientButton in the full-screen style.
    const std::shared_ptr<ui::Button>& closeButton() const { return closeButton_; }
    void setDelegate(std::weak_ptr<PMPromoBoardNotificationHeaderViewDelegate> d) { delegate_ = std::move(d); }

private:
    void buildDefaultClose(ui::Float width, ui::Float headerHeight);
    void buildFullScreenClose(ui::Float width, ui::Float headerHeight);
    void fetchCloseIcon();

    float red_ = -1, green_ = -1, blue_ = -1;
    float headerHeight_;
    ui::Rect headerFrame_;
    std::shared_ptr<ui::Label> notificationsLabel_;
    std::shared_ptr<ui::Label> closeLabel_;
    std::shared_ptr<ui::ImageView> closeIcon_;
    std::weak_ptr<PMPromoBoardNotificationHeaderViewDelegate> delegate_;
    std::shared_ptr<ui::Button> closeButton_;
    std::string closeIconURL_;
    std::optional<fnd::ObservationToken> counterObserver_;
};
