// The toolbar's News button: the promotion client's panel behind it, and the
// badge with the count of notifications not yet read.

#include "KestrovaViewController/KestrovaViewController.h"

#include "KestrovaViewController/KestrovaAppDelegate.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/service/PMSDKWebService.h"
#include "ShareManager/ServiceSetup.h"

void KestrovaViewController::updatePromoBoardBadge()
{
    if (m_promoBoardBadge)
        m_promoBoardBadge->removeFromSuperview();
    m_promoBoardBadge = nullptr;
    const int pending = PMPromoBoardSDK::numberOfPendingNotifications();
    if (pending == 0 || !m_promoBoardButton)
        return;
    m_promoBoardBadge = PMNotificationBadge::customBadgeWithString(std::to_string(pending));
    const ui::Rect badge = m_promoBoardBadge->frame();
    m_promoBoardBadge->setCenter(ui::Point(m_promoBoardButton->frame().size.width, badge.size.height / 2 - 4));
    m_promoBoardButton->addSubview(m_promoBoardBadge);
}

// The promotion client is connected with its key at the launch, so a key set
// later needs a new start.
void KestrovaViewController::onPromoBoardButtonTouched()
{
    static const ServiceSetup news{
        .service = "News",
        .requiredKeys = {kPromotionAPIKeySetting, PMSDKWebService::kServiceURLSetting},
        .needsRestart = true,
        .addressKeys = {ServiceAddressKey{PMSDKWebService::kServiceURLSetting, {"http", "https"}}}};
    if (requireServiceSetup(news))
        PMPromoBoardSDK::presentNotifications();
}
