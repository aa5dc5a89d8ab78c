#include "PromoboardSDK/panel/PMSDKAlertViewPrompt.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/panel/PMSDKiTunesOpener.h"
#include "PromoboardSDK/views/PMSDKLoadingView.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/NotificationCenter.h"
#include "foundation/URL.h"

std::shared_ptr<PMSDKAlertViewPrompt>
PMSDKAlertViewPrompt::initWithTitle(const std::string& title, const std::string& text, int action,
                                    const std::string& cancelButton, const std::string& otherButton,
                                    std::shared_ptr<PMSDKNotification> note, const std::optional<std::string>& url,
                                    const std::optional<fnd::Value>& safariDictionary)
{
    auto prompt = std::shared_ptr<PMSDKAlertViewPrompt>(new PMSDKAlertViewPrompt());
    prompt->text_ = text;
    prompt->action_ = action;
    prompt->note_ = std::move(note);
    if (url)
        prompt->url_ = *url;
    if (safariDictionary)
        prompt->safariDictionary_ = *safariDictionary;
    prompt->prompt_ = ui::AlertView::create(title, text, prompt, cancelButton, {otherButton});
    return prompt;
}

void PMSDKAlertViewPrompt::show()
{
    // The alert lives as long as the prompt: its owner keeps the prompt.
    fnd::DispatchQueue::main()->async([alert = prompt_] { alert->show(); });
}

void PMSDKAlertViewPrompt::alertViewClickedButtonAtIndex(ui::AlertView&, int buttonIndex)
{
    if (buttonIndex == 0) {
        PMPBEventTracker::addEvent(action_ == kWebBrowserAction ? PMPBEventTracker::kLeavePromptDeclined
                                                                : PMPBEventTracker::kAppStorePromptDeclined,
                                   notificationID_);
        return;
    }
    if (action_ == kWebBrowserAction) {
        fnd::NotificationCenter::defaultCenter().postOnMainThread(
            fnd::Notification(std::string(kOpenURLNotification), this, safariDictionary_), true);
        return;
    }
    if (action_ != kStoreAction)
        return;
    // The referral is followed before the store opens: the loading box
    // covers the wait.
    if (const auto window = parentWindow()) {
        auto loading =
            std::make_shared<PMSDKLoadingView>(ui::Rect(0, 0, window->bounds().width(), window->bounds().height()));
        loading->setTag(kLoadingViewTag);
        window->addSubview(loading);
    }
    url_ = PMSDKNotification::replaceVariables(url_, note_.get());
    const auto address = fnd::URL::parse(url_);
    if (!address) {
        fnd::log("the prompt's address is not a URL: " + url_);
        return;
    }
    PMSDKiTunesOpener::sharedInstance()->openReferralURL(*address);
}
