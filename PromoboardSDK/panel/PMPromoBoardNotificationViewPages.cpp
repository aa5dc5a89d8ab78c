// The panel's pages (a link or the feedback form in the web view over the
// list), mark-all-as-read with the clear button's state, and the requests
// that reach the panel by notification.
#include "PromoboardSDK/panel/PMPromoBoardNotificationView.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/panel/PMPBWebView.h"
#include "PromoboardSDK/service/PMSDKCache.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKDeviceIntrospection.h"
#include "PromoboardSDK/service/PMStringUtils.h"
#include "PromoboardSDK/service/PMTranslator.h"
#include "PromoboardSDK/views/PMSDKDraw.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/Settings.h"
#include "foundation/URL.h"

#include <cstdio>

namespace {

using Panel = PMPromoBoardNotificationView;
using Store = PMPromoBoardNotificationTableDelegate;

// The host's two gradient colours as the form wants them: each RGBA colour
// as "%f,%f,%f,%f", nothing between them; anything else adds nothing.
std::string gradientsText(const fnd::Value& gradients)
{
    std::string text;
    if (!gradients.isArray() || gradients.arrayValue().size() != 2)
        return text;
    for (const fnd::Value& element : gradients.arrayValue()) {
        const auto color = PMSDKDraw::colorFromValue(element);
        if (!color || element.arrayValue().size() != 4)
            continue;
        char part[128];
        std::snprintf(part, sizeof part, "%f,%f,%f,%f", color->r, color->g, color->b, color->a);
        text += part;
    }
    return text;
}

}  // namespace

// ---- pages

void Panel::loadWebViewWithURL(const std::string& url, int animationType, PMPBWebView::PageOutcome outcome)
{
    if (webViewOpen_) {
        if (outcome)
            outcome(false);
        return;
    }
    const auto parsed = fnd::URL::parse(url);
    if (!parsed) {
        fnd::log("promotion panel: not a page address, nothing opened");
        if (outcome)
            outcome(false);
        return;
    }
    webViewAnimationStyle_ = animationType;
    webViewOpen_ = true;
    // The load starts after this pass, once the entry animation is set up.
    fnd::DispatchQueue::main()->async(
        [web = webview_, request = net::URLRequest(*parsed), outcome = std::move(outcome)]() mutable {
            web->startLoadingURLRequest(request, std::move(outcome));
        });
    const ui::Rect body = mainView_->bounds();
    auto& footer = *tableFooterView_;
    if (animationType == 2) {
        webview_->setAlpha(0);
        webview_->setFrame(ui::Rect(0, 0, body.width(), body.height() - kFooterHeight));
        webview_->setHidden(false);
        footer.backButton()->setHidden(false);
        footer.clearButton()->setAlpha(0);
        footer.feedbackButton()->setAlpha(0);
    } else {
        webview_->setFrame(ui::Rect(0, body.height(), body.width(), body.height()));
        webview_->setHidden(false);
        webview_->setAlpha(1);
    }
    auto& spinner = *webview_->webviewSpinner();
    const ui::Size web = webview_->bounds().size, spin = spinner.frame().size;
    spinner.setFrame(
        ui::Rect(web.width / 2 - spin.width / 2, web.height / 2 - spin.height / 2, spin.width, spin.height));

    ui::View::beginAnimations();
    ui::View::setAnimationDuration(kPageAnimationDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDelegate(this);
    if (animationType == 2) {
        webview_->setAlpha(1);
        footer.backButton()->setAlpha(1);
    } else {
        webview_->setFrame(ui::Rect(0, 0, body.width(), body.height()));
    }
    ui::View::commitAnimations();
}

void Panel::closeWebView()
{
    // A page closed before it came is never shown.
    webview_->stopFetching();
    if (isDirectFeedbackOpen_) {
        fadeNotificationWindowToAlpha(0, &Panel::removeNotificationWindowObjects);
        recordCloseAndUpload();
        PMSDKConfig::sharedInstance().setIsDisplayed(false);
        return;
    }
    if (!webViewOpen_)
        return;
    auto& footer = *tableFooterView_;
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(kPageAnimationDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopCall([](ui::Responder* delegate, const std::string&, bool, void*) {
        if (auto* panel = dynamic_cast<Panel*>(delegate))
            panel->removeWebView();
    });
    if (webViewAnimationStyle_ == 1) {
        const ui::Rect web = webview_->frame();
        webview_->setFrame(ui::Rect(0, mainView_->bounds().height(), web.width(), web.height()));
    } else {
        webview_->setAlpha(0);
        footer.backButton()->setAlpha(0);
        footer.clearButton()->setAlpha(1);
        footer.feedbackButton()->setAlpha(1);
    }
    ui::View::commitAnimations();
}

void Panel::removeWebView()
{
    webViewOpen_ = false;
    webview_->loadHTMLString(std::string(kBlankPage), std::nullopt);
    webview_->setHidden(true);
}

// ---- the feedback form

std::string Panel::feedbackFormURL(const FeedbackForm& form)
{
    const auto value = [](std::string_view text) { return fnd::percentEncode(text); };
    return form.webURL + std::string(kFeedbackFormPath) + "?t=" + value(form.apiKey) + "&did=" + value(form.deviceID) +
        "&email=" + value(form.email) + "&modifiable=" + (form.modifiable ? "1" : "0") +
        "&cd=" + value(form.customData) + "&sdkv=" + value(form.sdkVersion) + "&locale=" + value(form.locale) +
        "&gradients=" + fnd::percentEncode(form.gradients, ",");
}

Panel::FeedbackForm Panel::currentFeedbackForm()
{
    const PMSDKConfig& config = PMSDKConfig::sharedInstance();
    FeedbackForm form;
    form.webURL = fnd::Settings::shared().string(PMPBWebView::kWebURLSetting);
    form.apiKey = config.PromoserveAPIkey();
    form.deviceID = PMPromoBoardSDK::sharedUDID();
    if (PMSDKCache::itemIsInCache(PMPromoBoardSDK::kUserEmailFile, 0.0)) {
        const fnd::Value email =
            PMSDKCache::getObjectFromCacheWithFilename(PMPromoBoardSDK::kUserEmailFile, PMSDKCache::Type::String);
        if (email.isString())
            form.email = email.string();
    }
    form.modifiable = config.emailModifiable();
    if (const auto data = config.dataValues(); !data.empty())
        form.customData = PMStringUtils::getJSONstringFromObject(fnd::Value(data));
    form.sdkVersion = std::string(PMPromoBoardSDK::kVersion);
    form.locale = PMSDKDeviceIntrospection::userLocaleLang();
    form.gradients = gradientsText(config.gradients());
    return form;
}

void Panel::actionSendFeedback(ui::Control* /*sender*/)
{
    if (webViewOpen_) {
        closeWebView();
        return;
    }
    loadWebViewWithURL(feedbackFormURL(currentFeedbackForm()), 1);
    PMPBEventTracker::addEvent(PMPBEventTracker::kFeedbackSent, 0);
}

// ---- mark all as read

void Panel::actionClear(ui::Control* /*sender*/)
{
    // Marked under the list's lock; the files are saved after it, through
    // the store, which takes its own locks.
    const int changed = tableDelegate_->withNotifications([](const auto& list) {
        int count = 0;
        for (const auto& item : list) {
            if (item->isTest() || item->isRead())
                continue;
            item->setIsReadWithoutSavingFiles(true);
            ++count;
        }
        return count;
    });
    if (changed > 0) {
        PMPBEventTracker::addEvent(PMPBEventTracker::kAllMarkedRead, 0);
        Store::saveNotificationsThatHaveBeenRead();
        Store::saveNotifications();
        reloadTable();
    }
    const PMTranslator& words = PMTranslator::sharedInstance();
    post(Store::kCounterNeedsUpdateNotification,
         fnd::Value::dictionary({{"displayStringNew", words.localizedStringForKey("YOUHAVENOTIFICATIONS")},
                                 {"displayStringNone", words.localizedStringForKey("YOUDONOTHAVENOTIFICATIONS")}}));
    checkIfWeNeedToDisableMarkAllAsRead();
}

void Panel::checkIfWeNeedToDisableMarkAllAsRead()
{
    // While a refresh is awaited the button stays hidden and disabled; the
    // wait's end checks again.
    if (loadingSpinner_->isAnimating())
        return;
    struct State {
        bool any = false, unread = false;
    };
    const State state = tableDelegate_->withNotifications([](const auto& list) {
        State found{!list.empty(), false};
        for (const auto& item : list)
            found.unread = found.unread || !item->isRead();
        return found;
    });
    auto& clear = *tableFooterView_->clearButton();
    clear.setHidden(!state.any);
    clear.setEnabled(state.any && state.unread);
}

void Panel::reloadTable()
{
    table_->reloadData();
    if (hasNotifications()) {
        noNotifsLabel_->setHidden(true);
        return;
    }
    noNotifsLabel_->setHidden(false);
    table_->setHidden(false);
    checkIfWeNeedToDisableMarkAllAsRead();
}

// ---- requests by notification

void Panel::receivedNotificationEvent(const fnd::Notification& notification)
{
    if (notification.name() == Store::kOpenFeedbackFormNotification) {
        actionSendFeedback(nullptr);
        return;
    }
    if (notification.name() != Store::kOpenURLNotification)
        return;
    const fnd::Value& info = notification.userInfo();
    const fnd::Value* url = info.isDictionary() ? info.find("url") : nullptr;
    const fnd::Value* where = info.isDictionary() ? info.find("where") : nullptr;
    if (!url || !url->isString() || !where || !where->isString())
        return;
    const std::string address = PMStringUtils::replaceSpecialKeysWithValues(url->string());
    if (where->string() != "safari") {
        // A tap on the list says what the page's opening means to it.
        const auto outcome = notification.userObject<PMPBWebView::PageOutcome>(Store::kPageOutcomeKey);
        loadWebViewWithURL(address, 2, outcome ? *outcome : PMPBWebView::PageOutcome());
        return;
    }
    if (!ui::Application::sharedApplication().openURL(address))
        showAlertLater("PROMPT_UNABLE_TO_ACCESS_PAGE_TITLE", "PROMPT_UNABLE_TO_ACCESS_PAGE_TEXT", "OK");
}
