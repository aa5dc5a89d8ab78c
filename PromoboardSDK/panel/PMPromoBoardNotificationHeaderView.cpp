#include "PromoboardSDK/panel/PMPromoBoardNotificationHeaderView.h"

#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKImageReply.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "uikit/DrawnView.h"

#include "foundation/NotificationCenter.h"

#include <cmath>

namespace {

bool fullScreenStyle() { return PMSDKConfig::sharedInstance().style() == PMSDKConfig::kStyleFullScreen; }

// A one-point opaque grey line across the header.
ui::ViewRef hairline(const ui::Rect& frame, float grey)
{
    auto line = std::make_shared<ui::View>(frame);
    line->setBackgroundColor(ui::Color::gray(grey));
    line->setOpaque(true);
    return line;
}

}  // namespace

std::shared_ptr<PMPromoBoardNotificationHeaderView>
PMPromoBoardNotificationHeaderView::initWithFrame(const ui::Rect& frame)
{
    auto header = std::make_shared<PMPromoBoardNotificationHeaderView>(frame);
    header->addObservers();
    if (header->closeIcon_)
        header->fetchCloseIcon();
    return header;
}

PMPromoBoardNotificationHeaderView::PMPromoBoardNotificationHeaderView(const ui::Rect& frame)
    : ui::View(frame), headerHeight_(frame.height()), headerFrame_(frame)
{
    setBackgroundColor(ui::Color::clear());
    const ui::Float width = frame.width(), hh = PMSDKConfig::floatFromKey("kAFheaderHeight");

    notificationsLabel_ = std::make_shared<ui::Label>(ui::Rect(0, 0, width, hh - 2));
    notificationsLabel_->setText(PMTranslator::sharedInstance().localizedStringForKey("NOTIFICATIONS"));
    notificationsLabel_->setTextColor(ui::Color::white());
    notificationsLabel_->setBackgroundColor(ui::Color::clear());
    notificationsLabel_->setAdjustsFontSizeToFitWidth(false);
    notificationsLabel_->setFont(ui::Font::named(PMSDKConfig::stringFromKey("kAFheaderFontName"),
                                                 PMSDKConfig::floatFromKey("kAFheaderFontSize")));
    notificationsLabel_->setTextAlignment(PMSDKConfig::alignmentFromKey("kAFheaderTextAlign"));
    notificationsLabel_->setAutoresizingMask(ui::FlexibleWidth);
    addSubview(notificationsLabel_);

    if (fullScreenStyle())
        buildFullScreenClose(width, hh);
    else
        buildDefaultClose(width, hh);
    addSubview(closeButton_);
}

PMPromoBoardNotificationHeaderView::~PMPromoBoardNotificationHeaderView() = default;

void PMPromoBoardNotificationHeaderView::buildDefaultClose(ui::Float width, ui::Float hh)
{
    closeButton_ = std::make_shared<ui::Button>(ui::Rect(width - 100, 0, 100, hh - 2));
    closeButton_->setKeyEquivalent("Escape");
    const ui::Rect button = closeButton_->frame();
    closeIcon_ = std::make_shared<ui::ImageView>(ui::Rect(button.width() - 18, 0, 18, 18));
    closeIcon_->setContentMode(ui::ContentMode::ScaleToFill);
    closeButton_->addSubview(closeIcon_);

    auto label = std::make_shared<ui::Label>(ui::Rect(0, 0, closeIcon_->frame().origin.x - 2, button.height()));
    label->setText(PMTranslator::sharedInstance().localizedStringForKey("CLOSE"));
    label->setTextAlignment(ui::TextAlignment::Right);
    label->setTextColor(ui::Color::white());
    label->setBackgroundColor(ui::Color::clear());
    label->setAdjustsFontSizeToFitWidth(false);
    label->setFont(ui::Font::boldSystemFont(PMSDKConfig::floatFromKey("kAFheaderFontSize")));
    closeButton_->addSubview(label);

    closeButton_->setBackgroundColor(ui::Color::clear());
    closeButton_->setAutoresizingMask(ui::FlexibleLeftMargin);
}

void PMPromoBoardNotificationHeaderView::buildFullScreenClose(ui::Float width, ui::Float hh)
{
    auto button =
        std::make_shared<PMSDKGradientButton>(ui::Rect(width - 68, hh * 0.33333f * 0.5f - 2, 60, hh * 0.66666f));
    button->setTitle(PMTranslator::sharedInstance().localizedStringForKey("CLOSE"));
    ui::Label& title = *button->titleLabel();
    title.setFont(ui::Font::boldSystemFont(12));
    title.setShadowColor(ui::Color::black());
    title.setShadowOffset(ui::Size{0, -1});
    button->setTitleColor(ui::Color::white());
    button->setBackgroundColor(ui::Color::clear());
    button->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleWidth | ui::FlexibleRightMargin);
    button->useCloseButtonStyle();
    closeButton_ = std::move(button);

    // The grey gradient lies under everything, over the whole header; the
    // platform's layers carry no sublayers, so it is a view at the back.
    const float top = PMSDKConfig::floatFromKey("kPMHeaderBackgroundGradient1");
    const float bottom = PMSDKConfig::floatFromKey("kPMHeaderBackgroundGradient2");
    auto gradient = std::make_shared<ui::DrawnView>(
        bounds(),
        [gradient = gfx::Gradient{{ui::Color::gray(top), ui::Color::gray(bottom)}, {0, 1}}](gfx::BitmapContext& context,
                                                                                            const ui::Rect& area) {
            context.drawLinearGradient(gradient, ui::Point{area.midX(), 0}, ui::Point{area.midX(), area.height()}, 0);
        });
    gradient->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    insertSubview(gradient, 0);
    addSubview(hairline(ui::Rect(0, -1, width, 1), 0.5372f));
    addSubview(hairline(ui::Rect(0, headerHeight_ - 1, width, 1), 0.0941f));
}

void PMPromoBoardNotificationHeaderView::fetchCloseIcon()
{
    closeIconURL_ = PMSDKStaticImageURL(kCloseIconPath);
    PMSDKWebService::getImageFromUrl(
        closeIconURL_,
        std::make_shared<PMSDKImageReply>(
            closeIconURL_,
            [header = weakSelf<PMPromoBoardNotificationHeaderView>(), url = closeIconURL_](gfx::ImageRef image) {
                if (auto self = header.lock())
                    self->showCloseIcon(url, std::move(image));
            }));
}

void PMPromoBoardNotificationHeaderView::showCloseIcon(const std::string& url, gfx::ImageRef image)
{
    if (closeIcon_ && image && url == closeIconURL_)
        closeIcon_->setImage(std::move(image));
}

void PMPromoBoardNotificationHeaderView::updateNotificationsCounter()
{
    notificationsLabel_->setText(
        PMTranslator::sharedInstance().localizedStringForKey("NOTIFICATIONS") + " (" +
        std::to_string(PMPromoBoardNotificationTableDelegate::numOfPendingNotifications(true)) + ")");
}

void PMPromoBoardNotificationHeaderView::addObservers()
{
    // The counter is posted on the main thread; the header may be gone by
    // the time it is delivered.
    counterObserver_ = fnd::NotificationCenter::defaultCenter().observe(
        PMPromoBoardNotificationTableDelegate::kCounterNeedsUpdateNotification, nullptr,
        [header = weakSelf<PMPromoBoardNotificationHeaderView>()](const auto&) {
            if (auto self = header.lock())
                self->updateNotificationsCounter();
        });
}

void PMPromoBoardNotificationHeaderView::removeObservers() { counterObserver_.reset(); }

void PMPromoBoardNotificationHeaderView::actionClose(ui::Control* sender)
{
    if (auto delegate = delegate_.lock())
        delegate->actionClose(sender);
}
