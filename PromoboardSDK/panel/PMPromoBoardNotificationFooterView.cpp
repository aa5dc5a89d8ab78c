#include "PromoboardSDK/panel/PMPromoBoardNotificationFooterView.h"

#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKImageReply.h"
#include "PromoboardSDK/service/PMTranslator.h"
#include "PromoboardSDK/views/PMSDKDraw.h"

#include "graphics/ImageContext.h"

#include <cmath>

namespace {

std::shared_ptr<PMSDKGradientButton> footerButton(const ui::Rect& frame, const std::string& title)
{
    auto button = std::make_shared<PMSDKGradientButton>(frame);
    button->setTitle(title);
    button->titleLabel()->setFont(ui::Font::boldSystemFont(12));
    button->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleWidth | ui::FlexibleRightMargin);
    return button;
}

// The host's two colours when it gave exactly two, else the stock look.
void styleFeedbackButton(PMSDKGradientButton& button)
{
    const fnd::Value gradients = PMSDKConfig::sharedInstance().gradients();
    if (gradients.isArray() && gradients.arrayValue().size() == 2)
        button.useCustomStyle(gradients);
    else
        button.useFooterStyleNewFeedback();
}

}  // namespace

std::shared_ptr<PMPromoBoardNotificationFooterView>
PMPromoBoardNotificationFooterView::initWithFrame(const ui::Rect& frame)
{
    auto footer = std::make_shared<PMPromoBoardNotificationFooterView>(frame);
    // Targets are held weakly: the footer can name itself only once owned.
    footer->feedbackButton_->addTarget(footer.get(), &PMPromoBoardNotificationFooterView::actionSendFeedback,
                                       ui::ControlEventTouchUpInside);
    footer->clearButton_->addTarget(footer.get(), &PMPromoBoardNotificationFooterView::actionClear,
                                    ui::ControlEventTouchUpInside);
    footer->fetchIcon(kFeedbackIconPath, kFeedbackTag);
    footer->fetchIcon(kMarkAsReadIconPath, kMarkAsReadTag);
    return footer;
}

PMPromoBoardNotificationFooterView::PMPromoBoardNotificationFooterView(const ui::Rect& frame) : ui::View(frame)
{
    const ui::Float width = frame.width(), height = frame.height();
    const ui::Float s = PMSDKConfig::isIPad() ? 2 : 1;
    const ui::Float b = std::floor(130 * s), h = std::floor(40 - 2 * s - 6);

    feedbackButton_ = footerButton(ui::Rect(std::floor(width - 130 * s - 3), 5, b, h),
                                   PMTranslator::sharedInstance().localizedStringForKey("SENDFEEDBACK"));
    styleFeedbackButton(*feedbackButton_);
    feedbackButton_->setTitleColor(ui::Color::white());
    feedbackButton_->setBackgroundColor(ui::Color::clear());
    feedbackButton_->titleLabel()->setShadowColor(ui::Color::rgba(0.439f, 0.149f, 0, 1));
    feedbackButton_->titleLabel()->setShadowOffset(ui::Size{0, -1});
    feedbackButton_->setHidden(!PMSDKConfig::sharedInstance().showSendFeedbackButton());
    addSubview(feedbackButton_);

    clearButton_ = footerButton(ui::Rect(3, 5, b, h), PMTranslator::sharedInstance().localizedStringForKey("CLEAR"));
    clearButton_->useCloseButtonStyle();
    clearButton_->setTitleColor(ui::Color::white());
    clearButton_->setBackgroundColor(ui::Color::clear());
    addSubview(clearButton_);

    backButton_ = footerButton(ui::Rect(10, 5, std::floor(width / 2 - 60), std::floor(height - 10)),
                               "\u00AB " + PMTranslator::sharedInstance().localizedStringForKey("BACK"));
    backButton_->useCloseButtonStyle();
    backButton_->setAlpha(0);
    backButton_->setHidden(true);
    addSubview(backButton_);

    setAutoresizesSubviews(true);
    setBackgroundColor(ui::Color::clear());
}

void PMPromoBoardNotificationFooterView::actionSendFeedback(ui::Control* sender)
{
    if (auto delegate = delegate_.lock())
        delegate->actionSendFeedback(sender);
}

void PMPromoBoardNotificationFooterView::actionClear(ui::Control* sender)
{
    if (auto delegate = delegate_.lock())
        delegate->actionClear(sender);
}

std::string& PMPromoBoardNotificationFooterView::iconURL(std::string_view tag)
{
    return tag == kFeedbackTag ? feedbackIconURL_ : markAsReadIconURL_;
}

void PMPromoBoardNotificationFooterView::fetchIcon(std::string_view path, std::string_view tag)
{
    std::string& url = iconURL(tag);
    url = PMSDKStaticImageURL(path);
    // The reply carries its own tag: a request folded into an untagged one
    // (the client's prefetch of the same picture) is answered without it.
    auto reply = std::make_shared<PMSDKImageReply>(
        url,
        [footer = weakSelf<PMPromoBoardNotificationFooterView>(), tag = std::string(tag), url](gfx::ImageRef image) {
            if (auto self = footer.lock())
                self->showIcon(tag, url, std::move(image));
        });
    PMSDKWebService::getImageFromUrl(url, std::move(reply), fnd::Value(std::string(tag)));
}

void PMPromoBoardNotificationFooterView::showIcon(std::string_view tag, const std::string& url, gfx::ImageRef image)
{
    if (tag != kFeedbackTag && tag != kMarkAsReadTag)
        return;
    if (!image || url.empty() || url != iconURL(tag))
        return;
    PMSDKGradientButton& button = tag == kFeedbackTag ? *feedbackButton_ : *clearButton_;
    button.setIconWithImage(image, PMSDKGradientButton::kIconLeftOfTitle);
}

void PMPromoBoardNotificationFooterView::drawRect(const ui::Rect& /*rect*/)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (!context)
        return;
    const ui::Rect area = bounds();
    const ui::Float w = area.width();
    context->saveGState();
    context->addRect(area);
    context->eoClip();
    context->drawLinearGradient(gfx::Gradient{{ui::Color::gray(0.23f), ui::Color::gray(0.18f)}, {0, 1}},
                                ui::Point{0, 2}, ui::Point{0, area.height()},
                                gfx::GradientDrawsBeforeStartLocation | gfx::GradientDrawsAfterEndLocation);
    context->restoreGState();
    PMSDKDraw::drawRectangleWithRect(ui::Rect(0, 0, w, 1), 0, 0, 0, 1);
    PMSDKDraw::drawRectangleWithRect(ui::Rect(0, 1, w, 1), 0.404, 0.404, 0.404, 1);
}
