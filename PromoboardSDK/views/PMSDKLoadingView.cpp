#include "PromoboardSDK/views/PMSDKLoadingView.h"

#include "PromoboardSDK/views/PMSDKDraw.h"

#include "uikit/Application.h"
#include "uikit/Device.h"
#include "uikit/Screen.h"

#include "foundation/NotificationCenter.h"

#include <cmath>

PMSDKLoadingView::PMSDKLoadingView(const ui::Rect& frame) : ui::View(frame)
{
    setAlpha(1);
    setOpaque(false);
    setBackgroundColor(ui::Color::clear());
    setContentMode(ui::ContentMode::Redraw);

    lblLoading_ = std::make_shared<ui::Label>();
    lblLoading_->setBackgroundColor(ui::Color::clear());
    lblLoading_->setTextAlignment(ui::TextAlignment::Center);
    lblLoading_->setTextColor(ui::Color::white());
    lblLoading_->setText(std::string(kLoadingText));
    lblLoading_->setFont(ui::Font::named("Helvetica", 20));
    lblLoading_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                     ui::FlexibleBottomMargin | ui::FlexibleWidth);

    spinner_ = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    spinner_->setAutoresizingMask(ui::FlexibleLeftMargin | ui::FlexibleRightMargin | ui::FlexibleTopMargin |
                                  ui::FlexibleBottomMargin);

    addSubview(lblLoading_);
    addSubview(spinner_);
    spinner_->startAnimating();

    setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin | ui::FlexibleBottomMargin);
    setAutoresizesSubviews(true);
}

ui::Rect PMSDKLoadingView::boxFrame() const
{
    const ui::Rect b = bounds();
    const double width = 0.7 * double(b.width());
    return ui::Rect(ui::Float(b.origin.x + (b.width() - width) / 2), b.origin.y + (b.height() - kBoxHeight) / 2,
                    ui::Float(width), kBoxHeight);
}

void PMSDKLoadingView::drawRect(const ui::Rect& /*rect*/)
{
    const ui::Color veil = ui::Color::gray(0.5f, 0.5f);
    PMSDKDraw::drawRect(bounds(), &veil, 0);
    const ui::Color box = ui::Color::black().withAlpha(0.9f);
    PMSDKDraw::drawRect(boxFrame(), &box, 9);
}

void PMSDKLoadingView::layoutSubviews()
{
    const ui::Rect box = boxFrame();
    const ui::Rect label(box.origin.x + 5, box.origin.y + 10, box.width() - 10, 25);
    lblLoading_->setFrame(label);
    spinner_->setFrame(ui::Rect(box.origin.x + box.width() / 2 - 20, label.maxY() + 5, 40, 40));
}

void PMSDKLoadingView::addObservers()
{
    orientationObservation_ = fnd::NotificationCenter::defaultCenter().observe(
        ui::kDeviceOrientationDidChangeNotification, nullptr,
        [this](const fnd::Notification&) { deviceOrientationDidChange(); });
}

void PMSDKLoadingView::deviceOrientationDidChange()
{
    ui::View::animate(ui::Application::sharedApplication().statusBarOrientationAnimationDuration(),
                      [this] { sizeToFit(); });
    setNeedsDisplay();
}

void PMSDKLoadingView::sizeToFit()
{
    const ui::Size size = frame().size;
    setFrame(ui::Rect(0, 0, size.width, size.height));
    const ui::Point origin = ui::Screen::mainScreen().applicationFrame().origin;
    setCenter(ui::Point{origin.x + std::ceil(size.width / 2), origin.y + std::ceil(size.height / 2)});
    setTransform(transformForOrientation());
}
