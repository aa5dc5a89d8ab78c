#include "PromoboardSDK/panel/PMPromoBoardNotificationPoweredByView.h"

#include "PromoboardSDK/client/PMPBEventTracker.h"
#include "PromoboardSDK/service/PMSDKImageReply.h"
#include "PromoboardSDK/service/PMTranslator.h"

#include "uikit/Application.h"

#include "graphics/ImageContext.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <cmath>

std::shared_ptr<PMPromoBoardNotificationPoweredByView>
PMPromoBoardNotificationPoweredByView::initWithFrame(const ui::Rect& frame)
{
    auto strip = std::make_shared<PMPromoBoardNotificationPoweredByView>(frame);
    strip->fetchLogo();
    return strip;
}

PMPromoBoardNotificationPoweredByView::PMPromoBoardNotificationPoweredByView(const ui::Rect& frame) : ui::View(frame)
{
    setBackgroundColor(ui::Color::clear());
    const ui::Float w = bounds().width(), hs = bounds().height();

    logoImageView_ = std::make_shared<ui::ImageView>(ui::Rect(std::floor(w), 2, 0, 14));
    logoImageView_->setBackgroundColor(ui::Color::clear());
    logoImageView_->setAutoresizingMask(ui::FlexibleLeftMargin);
    addSubview(logoImageView_);

    poweredBy_ = std::make_shared<PMSDKLabelVerticalAlign>(ui::Rect(0, 2, w, std::floor(hs - 2)));
    poweredBy_->setText(PMTranslator::sharedInstance().localizedStringForKey("POWEREDBY"));
    poweredBy_->setTextAlignment(ui::TextAlignment::Right);
    poweredBy_->setVerticalAlignment(PMSDKLabelVerticalAlign::kVerticalAlignmentMiddle);
    poweredBy_->setTextColor(ui::Color::white());
    poweredBy_->setBackgroundColor(ui::Color::clear());
    poweredBy_->setFont(ui::Font::named("Helvetica", 12));
    poweredBy_->setAutoresizingMask(ui::FlexibleWidth | ui::FlexibleTopMargin);
    poweredBy_->setUserInteractionEnabled(true);
    addSubview(poweredBy_);

    setAutoresizesSubviews(true);
}

void PMPromoBoardNotificationPoweredByView::fetchLogo()
{
    logoURL_ = PMSDKStaticImageURL(kLogoPath);
    PMSDKWebService::getImageFromUrl(
        logoURL_,
        std::make_shared<PMSDKImageReply>(
            logoURL_, [strip = weakSelf<PMPromoBoardNotificationPoweredByView>(), url = logoURL_](gfx::ImageRef image) {
                if (auto self = strip.lock())
                    self->showLogo(url, std::move(image));
            }));
}

void PMPromoBoardNotificationPoweredByView::showLogo(const std::string& url, gfx::ImageRef image)
{
    if (!image || url != logoURL_)
        return;
    // The logo is drawn for a double-density screen.
    gfx::ImageRef logo = gfx::Image::make(image->bitmap(), 2, image->orientation());
    const ui::Size size = logo->size();
    // Measured from the strip's width, not the label's, so that a second
    // logo does not narrow the text twice.
    const ui::Float full = bounds().width();
    const ui::Rect label = poweredBy_->frame();
    logoImageView_->setFrame(ui::Rect(std::floor(full - size.width), label.origin.y, size.width, size.height));
    logoImageView_->setImage(std::move(logo));
    poweredBy_->setFrame(ui::Rect(0, 2, std::floor(full - size.width), label.height()));
}

void PMPromoBoardNotificationPoweredByView::alertViewClickedButtonAtIndex(ui::AlertView& /*alert*/, int buttonIndex)
{
    if (buttonIndex == 0) {
        PMPBEventTracker::addEvent(PMPBEventTracker::kPoweredByDeclined, 0);
        return;
    }
    PMPBEventTracker::addEvent(PMPBEventTracker::kPoweredByAccepted, 0);
    std::string site = fnd::Settings::shared().string(kMakerSiteSetting);
    if (site.empty()) {
        fnd::log("promotion panel: the setting " + std::string(kMakerSiteSetting) + " is not set; nothing to open");
        return;
    }
    if (!site.ends_with('/'))
        site += '/';
    ui::Application::sharedApplication().openURL(site + std::string(kMakerSitePath));
}

gfx::ImageRef PMPromoBoardNotificationPoweredByView::resizeImage(const gfx::ImageRef& image, ui::Size size)
{
    if (!image || !gfx::beginImageContext(size, false, 0))
        return nullptr;
    const ui::Rect target = ui::Rect(0, 0, size.width, size.height).integral();
    gfx::BitmapContext& context = *gfx::currentContext();
    context.setInterpolationQuality(gfx::InterpolationQuality::High);
    context.translateCTM(0, size.height);
    context.scaleCTM(1, -1);
    context.drawImage(target, *image->bitmap());
    gfx::ImageRef resized = gfx::imageFromCurrentImageContext();
    gfx::endImageContext();
    return resized;
}
