#include "NewsManager/BannerButton.h"

#include "NewsManager/InternetReachability.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"

#include "foundation/Log.h"
#include "foundation/URL.h"

namespace {

// The feed is remote: its links may only lead to web pages, never to local
// files or to whatever other handler the desktop has.
bool isWebLink(const std::string& text)
{
    auto url = fnd::URL::parse(text);
    return url && (url->scheme() == "http" || url->scheme() == "https");
}

}  // namespace

BannerButton::BannerButton(const ui::Rect& frame) : ui::Button(frame) {}

bool BannerButton::onWifi() { return internetIsReachable(); }

void BannerButton::openURL()
{
    if (strUrl_ != kCloseAction) {
        if (!onWifi()) {
            ui::AlertView::create("", "No Internet Connection", {}, "Ok")->show();
            return;
        }
        auto& application = ui::Application::sharedApplication();
        if (!isWebLink(strUrl_))
            fnd::log("News link not opened, not an http or https URL: " + strUrl_);
        else if (application.canOpenURL(strUrl_))
            application.openURL(strUrl_);
    }
    if (ui::View* overlay = superview())
        overlay->removeFromSuperview();
}
