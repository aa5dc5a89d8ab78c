#include "NewsManager/BannerButton.h"

#include "NewsManager/InternetReachability.h"
#include "NewsManager/WebURL.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"

#include "foundation/Log.h"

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
        if (!isWebURL(strUrl_))
            fnd::log("News link not opened, not an http or https URL: " + strUrl_);
        else if (application.canOpenURL(strUrl_))
            application.openURL(strUrl_);
    }
    if (ui::View* overlay = superview())
        overlay->removeFromSuperview();
}
