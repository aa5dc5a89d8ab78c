#include "PromoboardSDK/panel/PMPromoBoardNotificationView.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/client/PMPromoBoardNotificationTableDelegate.h"
#include "PromoboardSDK/panel/PMPBWebView.h"
#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMSDKWebService.h"
#include "PromoboardSDK/service/PMTranslator.h"
#include "PromoboardSDK/views/PMSDKDraw.h"

#include "uikit/AlertView.h"
#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/Screen.h"
#include "uikit/Touch.h"
#include "uikit/Window.h"

#include "foundation/DispatchQueue.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"

#include <cmath>
#include <numbers>

namespace {

using Panel = PMPromoBoardNotificationView;
using Store = PMPromoBoardNotificationTableDelegate;

constexpr unsigned kAllMargins =
    ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin | ui::FlexibleBottomMargin;

PMSDKConfig& config() { return PMSDKConfig::sharedInstance(); }

bool embedded() { return config().customViewInit(); }

}  // namespace

// ---- geometry

Panel::Layout Panel::layoutForSize(ui::Size size)
{
    const ui::Float W = size.width, H = size.height;
    const ui::Float pw = PMSDKConfig::floatFromKey("kAFpanelWidth");
    const ui::Float ph = PMSDKConfig::floatFromKey("kAFpanelHeight");
    const ui::Float hh = PMSDKConfig::floatFromKey("kAFheaderHeight");
    const ui::Float x = std::floor(W * (1 - pw) / 2), y = std::floor(H * (1 - ph) / 2), width = std::floor(W * pw);
    Layout layout;
    layout.header = ui::Rect(x, y, width, hh);
    layout.body = ui::Rect(x, std::floor(H * (1 - ph) / 2 + hh), width, std::floor(H * ph - hh - kPoweredByHeight));
    const ui::Rect& body = layout.body;
    layout.table = ui::Rect(0, 0, std::floor(body.width()), std::floor(body.height() - kFooterHeight));
    const ui::Rect& table = layout.table;
    layout.spinner = ui::Rect(std::floor(table.midX() - 20), std::floor(table.midY() - 20), 40, 40);
    layout.footer = ui::Rect(0, std::floor(table.height()), std::floor(body.width()), kFooterHeight);
    layout.poweredBy = ui::Rect(x, std::floor(y + hh + body.height()), width, kPoweredByHeight);
    return layout;
}

ui::Rect Panel::plateRect(const ui::Rect& header, const ui::Rect& body)
{
    const ui::Float bw = PMSDKConfig::floatFromKey("kAFborderWidth");
    const ui::Float hh = PMSDKConfig::floatFromKey("kAFheaderHeight");
    return ui::Rect(header.origin.x - bw, header.origin.y - bw / 2, body.width() + 2 * bw,
                    hh + kPoweredByHeight + body.height() + bw);
}

Panel::Placement Panel::placementForOrientation(const ui::Rect& frame, int orientation, bool pad)
{
    const ui::Float s = pad ? kPadScale : 1.0f;
    const ui::Float w = frame.width(), h = frame.height();
    const bool turned = orientation == 3 || orientation == 4;
    const ui::Size size =
        turned ? ui::Size(std::floor(s * h), std::floor(s * w)) : ui::Size(std::floor(s * w), std::floor(s * h));
    return {size, ui::Point(frame.origin.x + std::ceil(w / 2), frame.origin.y + std::ceil(h / 2))};
}

ui::AffineTransform Panel::transformForOrientation(int orientation)
{
    switch (orientation) {
    case 2: return ui::AffineTransform::makeRotation(-std::numbers::pi_v<ui::Float>);
    case 3: return ui::AffineTransform::makeRotation(std::numbers::pi_v<ui::Float> / 2);
    case 4: return ui::AffineTransform::makeRotation(3 * std::numbers::pi_v<ui::Float> / 2);
    default: return ui::AffineTransform::identity();
    }
}

ui::AffineTransform Panel::transformForOrientation() const
{
    return embedded() ? ui::AffineTransform::identity() : transformForOrientation(_orientation);
}

// ---- creation

std::shared_ptr<Panel> Panel::init() { return initWithFrame(ui::Screen::mainScreen().bounds()); }

std::shared_ptr<Panel> Panel::initWithFrame(const ui::Rect& frame)
{
    auto panel = std::make_shared<Panel>(frame);
    panel->build();
    return panel;
}

Panel::PMPromoBoardNotificationView(const ui::Rect& frame) : ui::View(frame) {}

Panel::~PMPromoBoardNotificationView() = default;

std::weak_ptr<Panel> Panel::weakSelf() { return std::static_pointer_cast<Panel>(shared_from_this()); }

void Panel::build()
{
    PMTranslator::sharedInstance();
    _orientation = statusBarOrientation();
    setBackgroundColor(ui::Color::clear());
    setOpaque(false);
    const Layout layout = layoutForSize(bounds().size);

    tableHeaderView_ = PMPromoBoardNotificationHeaderView::initWithFrame(layout.header);
    tableHeaderView_->setAutoresizesSubviews(true);
    tableHeaderView_->setAutoresizingMask(ui::FlexibleWidth);
    tableHeaderView_->setContentMode(ui::ContentMode::Redraw);
    tableHeaderView_->closeButton()->addTarget(this, &Panel::actionClose, ui::ControlEventTouchUpInside);
    tableHeaderView_->setTag(kHeaderTag);
    addSubview(tableHeaderView_);

    mainView_ = std::make_shared<ui::View>(layout.body);
    mainView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    mainView_->setClipsToBounds(true);
    mainView_->setBackgroundColor(ui::Color::clear());
    mainView_->setOpaque(false);
    mainView_->setTag(kMainViewTag);
    addSubview(mainView_);
    tableDelegate_ = Store::sharedInstance();

    table_ = std::make_shared<ui::TableView>(layout.table);
    table_->setBounces(true);
    tableDelegate_->setNotificationWindow(weakSelf());
    table_->setClipsToBounds(true);
    table_->setDelegate(std::static_pointer_cast<ui::TableViewDelegate>(tableDelegate_));
    table_->setDataSource(std::static_pointer_cast<ui::TableViewDataSource>(tableDelegate_));
    table_->setAutoresizesSubviews(true);
    table_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    table_->setContentMode(ui::ContentMode::Redraw);
    table_->setBackgroundColor(ui::Color::clear());
    table_->setOpaque(false);
    table_->setCanCancelContentTouches(true);
    table_->setSeparatorStyle(ui::TableViewCellSeparatorStyle::None);
    table_->setShowsHorizontalScrollIndicator(false);
    table_->setShowsVerticalScrollIndicator(false);
    mainView_->addSubview(table_);

    loadingSpinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    loadingSpinner_->setAlpha(1);
    loadingSpinner_->setFrame(layout.spinner);
    loadingSpinner_->setAutoresizingMask(kAllMargins);
    mainView_->addSubview(loadingSpinner_);

    noNotifsLabel_ = std::make_shared<ui::Label>(table_->frame());
    noNotifsLabel_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    noNotifsLabel_->setClipsToBounds(true);
    noNotifsLabel_->setContentMode(ui::ContentMode::Redraw);
    noNotifsLabel_->setText(PMTranslator::sharedInstance().localizedStringForKey("YOUDONOTHAVENOTIFICATIONS"));
    noNotifsLabel_->setNumberOfLines(8);
    noNotifsLabel_->setTextAlignment(ui::TextAlignment::Center);
    noNotifsLabel_->setFont(ui::Font::named(PMSDKConfig::stringFromKey("kPMCellFontName"), 15));
    noNotifsLabel_->setTextColor(ui::Color::gray(2.0f / 3));
    noNotifsLabel_->setBackgroundColor(ui::Color::clear());
    noNotifsLabel_->setOpaque(false);
    if (tableDelegate_->isRefreshing()) {
        noNotifsLabel_->setHidden(true);
        loadingSpinner_->startAnimating();
    } else {
        noNotifsLabel_->setHidden(hasNotifications());
    }
    mainView_->addSubview(noNotifsLabel_);

    tableFooterView_ = PMPromoBoardNotificationFooterView::initWithFrame(layout.footer);
    tableFooterView_->setBackgroundColor(ui::Color::clear());
    tableFooterView_->set_delegate(weakSelf());
    tableFooterView_->setAutoresizesSubviews(true);
    tableFooterView_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    tableFooterView_->setContentMode(ui::ContentMode::Redraw);
    tableFooterView_->backButton()->addTarget(this, &Panel::closeWebView, ui::ControlEventTouchUpInside);
    if (!hasNotifications())
        tableFooterView_->clearButton()->setHidden(true);
    mainView_->addSubview(tableFooterView_);

    poweredBy_ = PMPromoBoardNotificationPoweredByView::initWithFrame(layout.poweredBy);
    poweredBy_->setAutoresizesSubviews(true);
    poweredBy_->setBackgroundColor(ui::Color::clear());
    poweredBy_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    poweredBy_->setContentMode(ui::ContentMode::Redraw);
    poweredBy_->setTag(kPoweredByTag);
    addSubview(poweredBy_);

    backgroundView_ = std::make_shared<ui::View>();
    setAlpha(0);
    fadeNotificationWindowToAlpha(1.0, nullptr);

    webview_ = PMPBWebView::sharedInstance();
    webview_->setScalesPageToFit(true);
    webview_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight | ui::FlexibleLeftMargin |
                                  ui::FlexibleTopMargin);
    webview_->setContentMode(ui::ContentMode::Redraw);
    webview_->setHidden(true);
    mainView_->addSubview(webview_);

    if (config().style() == PMSDKConfig::kStyleDefault) {
        // Around the close button where it is on the panel, and following it
        // as the panel is sized to the screen.
        const auto& closeButton = *tableHeaderView_->closeButton();
        const ui::Rect close = closeButton.convertRectToView(closeButton.bounds(), this);
        fakeBiggerCloseButton_ = std::make_shared<ui::View>(
            ui::Rect(close.origin.x - 20, close.origin.y + 5, close.width() + 45, close.height() + 25));
        fakeBiggerCloseButton_->setAutoresizingMask(ui::FlexibleLeftMargin);
        fakeBiggerCloseButton_->setBackgroundColor(ui::Color::clear());
        fakeBiggerCloseButton_->setOpaque(false);
        fakeBiggerCloseButton_->setTag(kCloseTargetTag);
        addSubview(fakeBiggerCloseButton_);
    }

    if (PMSDKConfig::isIPad() && config().customViewInit() && !config().customViewSize())
        wrapForEmbedding();
}

// An embedded panel of the default size on a pad carries its own dimming: the
// views move into a tagged background that the panel holds.
void Panel::wrapForEmbedding()
{
    backgroundView_->setFrame(superview() ? superview()->frame() : ui::Rect());
    backgroundView_->setBackgroundColor(ui::Color::black().withAlpha(0.2f));
    backgroundView_->setAutoresizesSubviews(true);
    backgroundView_->setTag(kEmbeddedBackgroundTag);
    const std::vector<ui::ViewRef> parts = subviews();
    for (const auto& part : parts)
        backgroundView_->addSubview(part);
    addSubview(backgroundView_);
    const std::vector<ui::ViewRef> left = subviews();
    for (const auto& view : left)
        if (view->tag() != kEmbeddedBackgroundTag)
            view->removeFromSuperview();
}

// ---- opening

void Panel::startWaitingForRefresh(bool touchFooter)
{
    if (!tableDelegate_->isRefreshing())
        return;
    table_->setHidden(true);
    loadingSpinner_->setHidden(false);
    loadingSpinner_->startAnimating();
    if (touchFooter) {
        tableFooterView_->clearButton()->setHidden(true);
        tableFooterView_->clearButton()->setEnabled(false);
    }
    scheduleRefreshCheck(kFirstRefreshCheck);
}

void Panel::scheduleRefreshCheck(double delay)
{
    fnd::RunLoop::main().performAfterDelay(delay, [weak = weakSelf()] {
        if (auto panel = weak.lock())
            panel->canWeShowTable();
    });
}

void Panel::canWeShowTable()
{
    if (tableDelegate_->isRefreshing() && !config().isInBackgroundMode() && config().isDisplayed()) {
        scheduleRefreshCheck(kRefreshCheckInterval);
        return;
    }
    loadingSpinner_->stopAnimating();
    table_->setHidden(false);
    tableFooterView_->clearButton()->setHidden(false);
    // The checks heard while waiting left the button alone: set it now.
    checkIfWeNeedToDisableMarkAllAsRead();
}

bool Panel::layIntoWindow(const ui::Color& background)
{
    ui::Window* window = ui::Application::sharedApplication().keyOrFirstWindow();
    if (!window) {
        fnd::log("promotion panel: no window to show the panel in");
        return false;
    }
    sizeToFitOrientation(true);
    backgroundView_->setFrame(window->frame());
    backgroundView_->setBackgroundColor(background);
    backgroundView_->setOpaque(false);
    backgroundView_->setAutoresizesSubviews(true);
    const auto self = shared_from_this();
    backgroundView_->addSubview(std::static_pointer_cast<ui::View>(self));
    window->addSubview(backgroundView_);
    window->addSubview(std::static_pointer_cast<ui::View>(self));
    // The panel keeps the keys to itself; Escape is its close button.
    setModalLayer(true);
    return true;
}

void Panel::show()
{
    if (!PMSDKWebService::isConnected()) {
        showAlertLater("ERROR", "PLEASE_CONNECT_TO_INTERNET", "CLOSE");
        return;
    }
    startWaitingForRefresh(true);
    isDirectFeedbackOpen_ = false;
    config().setIsDisplayed(true);
    if (!layIntoWindow(ui::Color::black().withAlpha(0.2f))) {
        config().setIsDisplayed(false);
        return;
    }
    addObservers();
    PMPBEventTracker::addEvent(PMPBEventTracker::kPanelShown, 0);
    post(kLoadedNotification);
    post(Store::kMarkAsReadCheckNotification);
}

std::shared_ptr<Panel> Panel::show2()
{
    if (!PMSDKWebService::isConnected())
        showAlertLater("ERROR", "PLEASE_CONNECT_TO_INTERNET", "CLOSE");
    startWaitingForRefresh(true);
    isDirectFeedbackOpen_ = false;
    config().setIsDisplayed(true);
    addObservers();
    PMPBEventTracker::addEvent(PMPBEventTracker::kPanelShown, 0);
    post(kLoadedNotification);
    post(Store::kMarkAsReadCheckNotification);
    setAutoresizesSubviews(true);
    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleHeight);
    return std::static_pointer_cast<Panel>(shared_from_this());
}

void Panel::showFeedback()
{
    if (!PMSDKWebService::isConnected()) {
        showAlertLater("ERROR", "PLEASE_CONNECT_TO_INTERNET", "CLOSE");
        return;
    }
    startWaitingForRefresh(false);
    if (!layIntoWindow(ui::Color::clear()))
        return;
    addObservers();
    isDirectFeedbackOpen_ = true;
    actionSendFeedback(nullptr);
    PMPBEventTracker::addEvent(PMPBEventTracker::kFeedbackShown, 0);
    config().setIsDisplayed(true);
    post(kLoadedNotification);
}

// ---- closing

void Panel::fadeNotificationWindowToAlpha(double alpha, EndSelector endSelector)
{
    ui::View::beginAnimations();
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseIn);
    ui::View::setAnimationDuration(kFadeDuration);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopCall([endSelector](ui::Responder* delegate, const std::string&, bool, void*) {
        if (auto* panel = dynamic_cast<Panel*>(delegate); panel && endSelector)
            (panel->*endSelector)();
    });
    const auto a = static_cast<float>(alpha);
    backgroundView_->setAlpha(a);
    tableHeaderView_->setAlpha(a);
    table_->setAlpha(a);
    tableFooterView_->setAlpha(a);
    setAlpha(a);
    ui::View::commitAnimations();
}

void Panel::recordCloseAndUpload()
{
    // In this order on one queue: the upload then carries the close.
    fnd::DispatchQueue::global()->async([] {
        PMPBEventTracker::sharedInstance()->recordEvent(PMPBEventTracker::kPanelClosed, 0);
        PMPBEventTracker::sendSessionData();
    });
}

void Panel::closeWholePanel()
{
    recordCloseAndUpload();
    fadeNotificationWindowToAlpha(0, &Panel::removeNotificationWindowObjects);
}

void Panel::actionClose(ui::Control* /*sender*/)
{
    // A direct feedback form is the whole panel: closing its page already
    // records the close and fades everything out. A second fade would cut
    // the first short and record and announce the close twice.
    if (isDirectFeedbackOpen_) {
        closeWebView();
        return;
    }
    if (webViewOpen_)
        closeWebView();
    closeWholePanel();
}

void Panel::removeNotificationWindowObjects()
{
    // The window holds the panel: keep it alive to the end of this step.
    const auto self = shared_from_this();
    if (isDirectFeedbackOpen_) {
        isDirectFeedbackOpen_ = false;
        closeWebView();
    }
    removeFromSuperview();
    backgroundView_->removeFromSuperview();
    config().setIsDisplayed(false);
    post(kUnloadedNotification);
}

void Panel::hideEntireWindow()
{
    backgroundView_->setHidden(true);
    setHidden(true);
}

void Panel::reshowEntireWindow()
{
    backgroundView_->setHidden(false);
    setHidden(false);
}

// ---- orientation

void Panel::sizeToFitOrientation(bool transform)
{
    if (embedded())
        return;
    if (transform)
        setTransform(ui::AffineTransform::identity());
    _orientation = statusBarOrientation();
    const Placement placement =
        placementForOrientation(ui::Screen::mainScreen().applicationFrame(), _orientation, PMSDKConfig::isIPad());
    setFrame(ui::Rect(ui::Point(0, 0), placement.size));
    setCenter(placement.center);
    if (transform)
        setTransform(transformForOrientation());
}

void Panel::deviceOrientationDidChange()
{
    if (embedded() || !shouldRotateToOrientation(statusBarOrientation()))
        return;
    ui::View::beginAnimations();
    ui::View::setAnimationDuration(ui::Application::sharedApplication().statusBarOrientationAnimationDuration());
    sizeToFitOrientation(true);
    ui::View::commitAnimations();
    setNeedsDisplay();
}

// ---- observers

void Panel::addObservers()
{
    removeObservers();
    auto& center = fnd::NotificationCenter::defaultCenter();
    const auto weak = weakSelf();
    const auto on = [&](std::string_view name, void (Panel::*action)()) {
        observers_.push_back(center.observe(name, nullptr, [weak, action](const fnd::Notification&) {
            if (auto panel = weak.lock())
                ((*panel).*action)();
        }));
    };
    const auto onEvent = [&](std::string_view name) {
        observers_.push_back(center.observe(name, nullptr, [weak](const fnd::Notification& notification) {
            if (auto panel = weak.lock())
                panel->receivedNotificationEvent(notification);
        }));
    };
    on(ui::kDeviceOrientationDidChangeNotification, &Panel::deviceOrientationDidChange);
    onEvent(Store::kOpenURLNotification);
    onEvent(Store::kOpenFeedbackFormNotification);
    on(PMPBWebView::kCloseWebViewNotification, &Panel::closeWebView);
    on(Store::kWindowNeedsReloadNotification, &Panel::reloadTable);
    observers_.push_back(
        center.observe(PMPromoBoardSDK::kCloseSDKNotification, nullptr, [weak](const fnd::Notification&) {
            if (auto panel = weak.lock())
                panel->actionClose(nullptr);
        }));
    on(PMPBWebView::kForceReShowWindowNotification, &Panel::reshowEntireWindow);
    on(PMPBWebView::kForceHideWindowNotification, &Panel::hideEntireWindow);
    on(Store::kMarkAsReadCheckNotification, &Panel::checkIfWeNeedToDisableMarkAllAsRead);
}

void Panel::removeObservers() { observers_.clear(); }

// ---- touches and drawing

void Panel::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    const ui::Touch* touch = touches.anyObject();
    if (touch && touch->view() && touch->view()->tag() == kCloseTargetTag) {
        actionClose(nullptr);
        return;
    }
    ui::View::touchesBegan(touches, event);
}

void Panel::drawRect(const ui::Rect& /*rect*/)
{
    const ui::Color border = ui::Color::rgba(_kBorderBlack[0], _kBorderBlack[1], _kBorderBlack[2], _kBorderBlack[3]);
    PMSDKDraw::drawRect(plateRect(tableHeaderView_->frame(), mainView_->frame()), &border,
                        PMSDKConfig::floatFromKey("kAFborderWidth"));
}

// ---- helpers

bool Panel::hasNotifications()
{
    return Store::sharedInstance()->withNotifications([](const auto& list) { return !list.empty(); });
}

void Panel::post(std::string_view name, fnd::Value userInfo)
{
    fnd::NotificationCenter::defaultCenter().postOnMainThread(
        fnd::Notification(std::string(name), static_cast<const void*>(nullptr), std::move(userInfo)), true);
}

void Panel::showAlertLater(const std::string& titleKey, const std::string& textKey, const std::string& buttonKey)
{
    fnd::DispatchQueue::main()->async([titleKey, textKey, buttonKey] {
        const PMTranslator& words = PMTranslator::sharedInstance();
        ui::AlertView::create(words.localizedStringForKey(titleKey), words.localizedStringForKey(textKey), {},
                              words.localizedStringForKey(buttonKey))
            ->show();
    });
}

PMPromoBoardSDK::PanelHooks Panel::panelHooks()
{
    PMPromoBoardSDK::PanelHooks hooks;
    hooks.show = [] { init()->show(); };
    hooks.showFeedback = [] { init()->showFeedback(); };
    hooks.embed = [](std::optional<ui::Rect> frame) -> std::shared_ptr<ui::View> {
        auto panel = frame ? initWithFrame(*frame) : init();
        return panel->show2();
    };
    hooks.openRow = [](size_t row) {
        const auto window = Store::sharedInstance()->notificationWindow().lock();
        const auto panel = window ? window->sharedAs<Panel>() : nullptr;
        if (!panel)
            return;
        if (auto delegate = panel->_table()->delegate())
            delegate->tableViewDidSelectRowAtIndexPath(*panel->_table(),
                                                       ui::IndexPath::forRow(static_cast<int>(row), 0));
    };
    return hooks;
}
