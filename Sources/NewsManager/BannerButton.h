#pragma once

#include "uikit/Button.h"

#include <string>
#include <string_view>

// A button of the news overlay carrying its link: a web page to open, or
// "close". Either way the overlay goes, except when a link is tapped offline
// (an alert says so and the overlay stays for another try).
class BannerButton : public ui::Button {
public:
    static constexpr std::string_view kCloseAction = "close";

    explicit BannerButton(const ui::Rect& frame);

    const std::string& strUrl() const { return strUrl_; }
    void setStrUrl(std::string url) { strUrl_ = std::move(url); }

    // The touch-up-inside action.
    void openURL();
    // Whether a link can be opened now (the network is reachable).
    static bool onWifi();

private:
    std::string strUrl_;
};
