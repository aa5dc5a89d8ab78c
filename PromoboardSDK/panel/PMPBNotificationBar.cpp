#include "PromoboardSDK/panel/PMPBNotificationBar.h"

#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/client/PMPromoBoardSDK.h"
#include "PromoboardSDK/service/PMServiceValues.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "uikit/Screen.h"
#include "uikit/TabBar.h"

#include "graphics/ImageContext.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/Paths.h"
#include "foundation/PropertyList.h"
#include "foundation/RunLoop.h"

void PMPBCountBubble::setText(std::string text)
{
    ui::Label::setText(std::move(text));
    if (textChanged_)
        textChanged_();
}

// ---- creation

std::shared_ptr<PMPBNotificationBar> PMPBNotificationBar::made(const ui::Rect& frame, int displaySetting)
{
    auto bar = std::make_shared<PMPBNotificationBar>(frame, displaySetting);
    // The bubble's text setter reaches the bar only while it lives.
    bar->notificationCountLabel_->setTextChangeHandler([weak = bar->weakSelf<PMPBNotificationBar>()] {
        if (auto self = weak.lock())
            self->layoutSubviews();
    });
    bar->notificationCountLabel_->setText(std::to_string(PMPromoBoardSDK::numberOfPendingNotifications()));
    bar->loadLocalizedStrings();
    bar->addObservers2();
    return bar;
}

std::shared_ptr<PMPBNotificationBar> PMPBNotificationBar::initWithFrame(const ui::Rect& frame, int displaySetting)
{
    return made(frame, displaySetting);
}

std::shared_ptr<PMPBNotificationBar> PMPBNotificationBar::initWithFrameContainingBottomToolbar(const ui::Rect& frame,
                                                                                               int displaySetting)
{
    return made(ui::Rect(frame.origin.x, frame.origin.y, frame.width(), frame.height() - kBarHeight), displaySetting);
}

std::shared_ptr<PMPBNotificationBar>
PMPBNotificationBar::initWithTabBarController(const ui::TabBarController& controller, int displaySetting)
{
    const ui::Rect tabBar = controller.tabBar()->frame();
    return made(ui::Rect(0, 0, tabBar.width(), ui::Screen::mainScreen().bounds().height() - tabBar.height()),
                displaySetting);
}

PMPBNotificationBar::PMPBNotificationBar(const ui::Rect& frame, int displaySetting)
    : ui::View(ui::Rect(0, frame.height() - kBarHeight, frame.width(), kBarHeight)),
      lightColor_(ui::Color::rgba(0.2549f, 0.5216f, 0.9569f, 1)),
      darkColor_(ui::Color::rgba(0.098f, 0.3098f, 0.8627f, 1)), textColor_(ui::Color::white()),
      displaySetting_(displaySetting)
{
    const ui::Float width = frame.width();
    notificationCountLabel_ = std::make_shared<PMPBCountBubble>();
    notificationCountLabel_->setTextAlignment(ui::TextAlignment::Center);
    notificationCountLabel_->setTextColor(darkColor_);
    notificationCountLabel_->setAdjustsFontSizeToFitWidth(true);
    notificationCountLabel_->setBackgroundColor(ui::Color::rgba(1, 1, 1, 0.9f));
    notificationCountLabel_->setFont(ui::Font::boldSystemFont(14));
    notificationCountLabel_->layer().setCornerRadius(3);
    addSubview(notificationCountLabel_);

    lblNotification_ = std::make_shared<ui::Label>(ui::Rect(10, 0, width - 40, kBarHeight));
    lblNotification_->setTextColor(textColor_);
    lblNotification_->setAdjustsFontSizeToFitWidth(true);
    lblNotification_->setBackgroundColor(ui::Color::clear());
    lblNotification_->setFont(ui::Font::boldSystemFont(14));
    lblNotification_->setAutoresizingMask(ui::FlexibleWidth);
    lblNotification_->setShadowColor(ui::Color::rgba(0, 0, 0, 0.5f));
    lblNotification_->setShadowOffset(ui::Size{0, -1});
    addSubview(lblNotification_);

    setAutoresizesSubviews(true);
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    setContentMode(ui::ContentMode::Redraw);
}

void PMPBNotificationBar::addObservers2()
{
    fnd::NotificationCenter& center = fnd::NotificationCenter::defaultCenter();
    // Tokens end with the bar (its last member), before the fields the blocks use.
    const auto on = [&](std::string_view name, std::function<void(const fnd::Notification&)> block) {
        observers_.push_back(center.observe(name, nullptr, std::move(block)));
    };
    observers_.clear();
    on(PMPromoBoardSDK::kInitializingNotification, [this](const fnd::Notification&) { sdkIsInitializing(); });
    on(PMPromoBoardSDK::kInitializedNotification, [this](const fnd::Notification&) { sdkIsInitialized(); });
    on(kNotificationsLoadedNotification, [this](const fnd::Notification&) { notificationsAreLoaded(); });
    on(PMPromoBoardSDK::kNotificationsUnloadedNotification,
       [this](const fnd::Notification&) { notificationsAreUnloaded(); });
    on(PMPromoBoardNotificationTableDelegate::kCounterNeedsUpdateNotification,
       [this](const fnd::Notification& note) { updateNotificationsCounter2(&note); });
    on(PMTranslator::kDictionaryUpdatedNotification, [this](const fnd::Notification&) { dictionaryUpdated(); });
}

// ---- showing and hiding

void PMPBNotificationBar::showBar()
{
    if (alpha() != 0 || !PMPromoBoardSDK::isInitialized())
        return;
    fadeTo(1);
    slideUp();
}

void PMPBNotificationBar::hideBar()
{
    if (alpha() != 1)
        return;
    fadeTo(0);
    slideDown();
}

void PMPBNotificationBar::fadeTo(float alpha)
{
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(kFadeDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDelegate(this);
    setAlpha(alpha);
    ui::View::commitAnimations();
}

void PMPBNotificationBar::slideUp() { move(true); }

void PMPBNotificationBar::slideDown() { move(false); }

void PMPBNotificationBar::move(bool up)
{
    if (animationStyle_ == kFlip) {
        ui::BasicAnimation flip;
        flip.keyPath = std::string(ui::BasicAnimation::kRotationXKeyPath);
        if (up)
            flip.fromValue = kFlippedAway;
        flip.toValue = up ? 0 : kFlippedAway;
        flip.duration = kMoveDuration;
        flip.timingFunction = ui::ViewAnimationCurve::EaseInOut;
        flip.fillMode = up ? ui::AnimationFillMode::Forwards : ui::AnimationFillMode::Both;
        flip.delegate = weakSelf<PMPBNotificationBar>();
        layer().addAnimation(std::move(flip), std::string(up ? kFlipKey : kFlipBackKey));
        return;
    }
    const ui::Float w = frame().width(), h = frame().height();
    ui::Point shift{0, up ? -h : h};
    if (animationStyle_ == kSlideRight)
        shift = ui::Point{up ? w : -w, 0};
    else if (animationStyle_ == kSlideLeft)
        shift = ui::Point{up ? -w : w, 0};
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(kMoveDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseInOut);
    ui::View::setAnimationDelegate(this);
    setTransform(ui::AffineTransform::makeTranslation(shift.x, shift.y).concat(transform()));
    ui::View::commitAnimations();
}

// ---- following the client

void PMPBNotificationBar::useEnglishTextsWhenNone()
{
    if (displaySetting_ != kTakesServiceTexts && displaySetting_ != kKeepsEnglishTexts)
        return;
    if (!youHaveNewNotifications_.empty() || !youDoNotHaveNewNotifications_.empty())
        return;
    youHaveNewNotifications_ = kEnglishNew;
    youDoNotHaveNewNotifications_ = kEnglishNone;
}

void PMPBNotificationBar::updateNotificationsCounter2(const fnd::Notification* notification)
{
    if (notification) {
        const fnd::Value& info = notification->userInfo();
        fnd::Value::Dictionary collected;
        if (const auto none = pm_values::text(info["displayStringNone"])) {
            collected[std::string(kNoneKey)] = *none;
            if (displaySetting_ == kTakesServiceTexts)
                youDoNotHaveNewNotifications_ = *none;
        }
        if (const auto fresh = pm_values::text(info["displayStringNew"])) {
            collected[std::string(kNewKey)] = *fresh;
            if (displaySetting_ == kTakesServiceTexts)
                youHaveNewNotifications_ = *fresh;
        }
        saveLocalizedStringsWithDictionary(collected);
        if (!localeHasBeenSet_)
            useEnglishTextsWhenNone();
    } else {
        useEnglishTextsWhenNone();
    }
    const int pending = PMPromoBoardSDK::numberOfPendingNotifications();
    notificationCountLabel_->setText(std::to_string(pending));
    notificationCountLabel_->setNeedsDisplay();
    // While the panel is open only the number follows; without texts the
    // bar neither shows nor hides itself.
    if (PMPromoBoardSDK::isDisplayed() || youHaveNewNotifications_.empty() || youDoNotHaveNewNotifications_.empty())
        return;
    if (pending == 0) {
        notificationCountLabel_->setHidden(true);
        lblNotification_->setText(youDoNotHaveNewNotifications_);
        if (showWhenCountIsZero_) {
            lblNotification_->setHidden(false);
            showBar();
        } else {
            hideBar();
        }
        return;
    }
    notificationCountLabel_->setHidden(false);
    lblNotification_->setHidden(false);
    lblNotification_->setText(youHaveNewNotifications_);
    showBar();
}

void PMPBNotificationBar::notificationsAreUnloaded()
{
    if (PMPromoBoardSDK::numberOfPendingNotifications() > 0) {
        lblNotification_->setText(youHaveNewNotifications_);
        notificationCountLabel_->setHidden(false);
        showBar();
        return;
    }
    lblNotification_->setText(youDoNotHaveNewNotifications_);
    notificationCountLabel_->setHidden(true);
    if (showWhenCountIsZero_)
        showBar();
    else
        hideBar();
}

void PMPBNotificationBar::dictionaryUpdated()
{
    localeHasBeenSet_ = true;
    updateNotificationsCounter2(nullptr);
}

std::string PMPBNotificationBar::stringsFilePath()
{
    return fnd::Paths::appendingPathComponent(fnd::Paths::cachesDirectory(), kStringsFile);
}

void PMPBNotificationBar::saveLocalizedStringsWithDictionary(const fnd::Value::Dictionary& strings)
{
    if (strings.empty()) {
        fnd::log("Notice : PMPBNotificationBar::saveLocalizedStringsWithDictionary did not receive a valid "
                 "dictionary; will retry later");
        return;
    }
    const fnd::Value given(strings);
    const std::string path = stringsFilePath();
    const auto stored = fnd::PropertyList::propertyListWithContentsOfFile(path);
    const bool same =
        stored.ok() && stored.value()[kNewKey] == given[kNewKey] && stored.value()[kNoneKey] == given[kNoneKey];
    if (!same) {
        if (const auto written = fnd::PropertyList::writePropertyList(given, path); !written.ok())
            fnd::log("the notification bar's texts were not cached in " + path + ": " +
                     written.error().localizedDescription());
    }
    if (localeHasBeenSet_ && displaySetting_ != kKeepsEnglishTexts) {
        youHaveNewNotifications_ = pm_values::text(given[kNewKey]).value_or("");
        youDoNotHaveNewNotifications_ = pm_values::text(given[kNoneKey]).value_or("");
    }
}

void PMPBNotificationBar::loadLocalizedStrings()
{
    const auto stored = fnd::PropertyList::propertyListWithContentsOfFile(stringsFilePath());
    if (!stored.ok() || !stored.value().isDictionary())
        return;
    // The English setting keeps its texts whatever an earlier run cached.
    if (displaySetting_ != kKeepsEnglishTexts) {
        youHaveNewNotifications_ = pm_values::text(stored.value()[kNewKey]).value_or("");
        youDoNotHaveNewNotifications_ = pm_values::text(stored.value()[kNoneKey]).value_or("");
    }
    localeHasBeenSet_ = true;
}

void PMPBNotificationBar::setShowWhenCountIsZero(bool show)
{
    showWhenCountIsZero_ = show;
    if (show)
        showBar();
    else if (PMPromoBoardSDK::numberOfPendingNotifications() == 0)
        hideBar();
}

// ---- drawing and touch

void PMPBNotificationBar::layoutSubviews()
{
    ui::View::layoutSubviews();
    const ui::Size fitted = notificationCountLabel_->sizeThatFits(ui::Size{0, 0});
    const ui::Float w = fitted.width, h = fitted.height;
    notificationCountLabel_->setFrame(ui::Rect(bounds().width() - (w + 10) - 10, 22 - h / 2, w + 10, h));
}

void PMPBNotificationBar::drawRect(const ui::Rect& rect)
{
    gfx::BitmapContext* context = gfx::currentContext();
    if (context) {
        const ui::Rect area = bounds();
        context->saveGState();
        context->drawLinearGradient(gfx::Gradient{{lightColor_, darkColor_}, {0, 1}},
                                    ui::Point{area.midX(), area.minY()}, ui::Point{area.midX(), area.maxY()}, 0);
        if (hasGlossyEffect_) {
            context->clipToRect(ui::Rect(area.origin.x, area.origin.y, area.width(), area.height() / 2));
            context->drawLinearGradient(
                gfx::Gradient{{ui::Color::rgba(1, 1, 1, 0.35f), ui::Color::rgba(1, 1, 1, 0.1f)}, {0, 1}},
                ui::Point{area.midX(), area.minY()}, ui::Point{area.midX(), area.midY()}, 0);
        }
        context->restoreGState();
        context->saveGState();
        context->setLineWidth(1);
        context->setStrokeColor(ui::Color::rgba(1, 1, 1, 0.3f));
        context->strokeLineSegments({ui::Point{area.minX(), area.minY() + 1}, ui::Point{area.maxX(), area.minY() + 1}});
        context->setStrokeColor(darkColor_);
        context->strokeLineSegments({ui::Point{area.minX(), area.minY()}, ui::Point{area.maxX(), area.minY()}});
        context->restoreGState();
    }
    ui::View::drawRect(rect);
    // The counter follows on the next turn: changing views while the window
    // draws them would move them under the drawing.
    fnd::RunLoop::main().post([weak = weakSelf<PMPBNotificationBar>()] {
        if (auto self = weak.lock())
            self->updateNotificationsCounter2(nullptr);
    });
}

void PMPBNotificationBar::touchesBegan(const ui::TouchSet&, const ui::Event&)
{
    PMPromoBoardSDK::presentNotifications();
}

// ---- colours

void PMPBNotificationBar::setLightColor(const ui::Color& color)
{
    lightColor_ = color;
    setNeedsDisplay();
}

void PMPBNotificationBar::setDarkColor(const ui::Color& color)
{
    darkColor_ = color;
    notificationCountLabel_->setTextColor(color);
    setNeedsDisplay();
}

void PMPBNotificationBar::setTextColor(const std::optional<ui::Color>& color)
{
    if (!color)
        return;
    textColor_ = *color;
    lblNotification_->setTextColor(*color);
}

void PMPBNotificationBar::setHasGlossyEffect(bool glossy)
{
    hasGlossyEffect_ = glossy;
    setNeedsDisplay();
}
