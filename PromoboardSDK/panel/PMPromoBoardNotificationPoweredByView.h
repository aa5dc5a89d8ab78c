#pragma once

#include "PromoboardSDK/views/PMSDKLabelVerticalAlign.h"

#include "uikit/AlertView.h"
#include "uikit/ImageView.h"
#include "uikit/View.h"

#include "graphics/Image.h"

#include <memory>
#include <string>
#include <string_view>

// The thin strip under the panel: "powered by" and the service's logo at its
// right. Until the logo arrives (or when it never does) the text runs to the
// right edge. It also answers the "powered by" prompt, should one be shown
// with it as delegate: decline or visit the service maker's site.
class PMPromoBoardNotificationPoweredByView : public ui::View, public ui::AlertViewDelegate {
public:
    static constexpr std::string_view kLogoPath = "sdk/ios/promoserve_logo@2x.png";
    // The maker's site (no default: without it nothing is opened).
    static constexpr std::string_view kMakerSiteSetting = "promotion_maker_site";
    static constexpr std::string_view kMakerSitePath = "fromsdk";

    // Builds the strip and fetches the logo.
    static std::shared_ptr<PMPromoBoardNotificationPoweredByView> initWithFrame(const ui::Rect& frame);
    explicit PMPromoBoardNotificationPoweredByView(const ui::Rect& frame);

    // A decoded logo for the request of `url`; main thread only. Shown at
    // scale 2 at the text's right end, the text narrowed to end where it begins.
    void showLogo(const std::string& url, gfx::ImageRef image);
    // Button 0 declines; any other accepts and opens the maker's site.
    void alertViewClickedButtonAtIndex(ui::AlertView& alert, int buttonIndex) override;
    // The image drawn into a new one of `size` (flipped, high-quality
    // interpolation); null for a size no context can have.
    static gfx::ImageRef resizeImage(const gfx::ImageRef& image, ui::Size size);

    const std::shared_ptr<PMSDKLabelVerticalAlign>& poweredBy() const { return poweredBy_; }
    const std::shared_ptr<ui::ImageView>& logoImageView() const { return logoImageView_; }

private:
    void fetchLogo();

    std::shared_ptr<PMSDKLabelVerticalAlign> poweredBy_;
    std::shared_ptr<ui::ImageView> logoImageView_;
    std::string logoURL_;
};
