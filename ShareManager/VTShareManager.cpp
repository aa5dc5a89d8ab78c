#include "ShareManager/VTShareManager.h"

#include "ShareManager/DocumentsExport.h"
#include "ShareManager/UI/BlockAlertView.h"

#include "uikit/AlertView.h"

#include "foundation/DispatchQueue.h"
#include "foundation/NotificationCenter.h"
#include "foundation/UserDefaults.h"

std::shared_ptr<VTShareManager> VTShareManager::defaultManager()
{
    static const std::shared_ptr<VTShareManager> shared = std::make_shared<VTShareManager>();
    return shared;
}

void VTShareManager::postNotificationForUrl(const std::string& url)
{
    fnd::Value userInfo = fnd::Value::dictionary();
    userInfo.set(kHandleOpenUrlKey, url);
    fnd::NotificationCenter::defaultCenter().post(std::string(kHandleOpenUrlNotification),
                                                  static_cast<const void*>(nullptr), userInfo);
}

bool VTShareManager::shouldShowVorteskaFacebokAlert() const
{
    const fnd::Value stored = fnd::UserDefaults::standard().objectForKey(kShowVorteskaAlert);
    return stored.isNull() || fnd::UserDefaults::standard().boolForKey(kShowVorteskaAlert);
}

void VTShareManager::showVorteskaFacebookAlertWithCompletionBlock(std::function<void()> block)
{
    const std::string message = std::string(kProductName) +
        " requires connection to your Facebook account to conduct this operation. The app won't have access to your "
        "personal information and will not be able to access your account by itself.";
    BlockAlertView::show(
        "Info", message, "Deny",
        [] {
            // Ask again next time.
            fnd::UserDefaults::standard().setBool(true, kShowVorteskaAlert);
            fnd::NotificationCenter::defaultCenter().post(std::string(kVTShareManagerDenyFBAuthorizationNotification));
        },
        "Ok",
        [block = std::move(block)] {
            fnd::UserDefaults::standard().setBool(false, kShowVorteskaAlert);
            if (block)
                block();
        });
}

void VTShareManager::saveImageToDocuments(gfx::ImageRef image, CompletionBlock block)
{
    auto waiting = ui::AlertView::create("Saving...", "", {}, "");
    waiting->show();
    fnd::DispatchQueue::global()->async([self = shared_from_this(), image = std::move(image),
                                         metadata = metadataForCurrentImage_, block = std::move(block), waiting] {
        const bool saved = image && writeImageToDocuments(*image, metadata).ok();
        fnd::DispatchQueue::main()->async([waiting, saved] {
            waiting->dismissWithClickedButtonIndex(0, true);
            ui::AlertView::create(
                "", saved ? "Image saved to your documents folder" : "Can't save image to your documents folder", {},
                "OK")
                ->show();
        });
        if (block)
            block(*self, saved);
    });
}
