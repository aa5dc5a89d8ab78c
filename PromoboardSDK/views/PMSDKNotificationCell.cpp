#include "PromoboardSDK/views/PMSDKNotificationCell.h"

#include "PromoboardSDK/service/PMSDKConfig.h"
#include "PromoboardSDK/service/PMTranslator.h"
#include "PromoboardSDK/views/PMImageUtils.h"
#include "PromoboardSDK/views/PMSDKDraw.h"

#include "foundation/DispatchQueue.h"
#include "foundation/RunLoop.h"

#include <cmath>

namespace {

ui::Float cellMetric(std::string_view key) { return PMSDKConfig::floatFromKey(key); }

// The platform's grey text of a read row, and the black of an unread one.
ui::Color cellTextColor(bool read) { return read ? ui::Color::gray(0.5f) : ui::Color::black(); }

// Where the three creation layouts put the icon (none in type 1), the title
// and the body text, for a table `width` wide.
struct CreationLayout {
    ui::Rect icon, title, body;
};

CreationLayout creationLayout(int32_t type, ui::Float width)
{
    const ui::Float pl = cellMetric("kPMCellPaddingLeft"), pt = cellMetric("kPMCellPaddingTop");
    const ui::Float th = cellMetric("kPMCellTitleTextHeight"), mh = cellMetric("kPMCellMainTextHeight");
    const auto floor = [](ui::Float v) { return std::floor(v); };
    constexpr ui::Float large = PMSDKNotificationCell::kLargeIconSide, small = PMSDKNotificationCell::kSmallIconSide;
    switch (type) {
    case PMSDKNotificationCell::kTypeNoPicture:
        return {
            {}, {pl, floor(pt), floor(width - 2 * pl), th}, {pl, floor(floor(pt) + th + 3), floor(width - 2 * pl), mh}};
    case PMSDKNotificationCell::kTypeSmallIcon:
        // The title beside the small icon, the text under both at the left inset.
        return {{pl, pt, small, small},
                {floor(2 * pl + 13), pt, floor(width - pl - small), th},
                {pl, floor(pt + small + 3), floor(width - 2 * pl), mh}};
    default:
        return {{pl, pt, large, large},
                {floor(2 * pl + large), pt, floor(width - (2 * pl + large)), th},
                {floor(2 * pl + large), floor(pt + th + 3), floor(width - 2 * pl - large), mh}};
    }
}

fnd::Value tagOf(PMSDKNotificationCell::Picture picture)
{
    switch (picture) {
    case PMSDKNotificationCell::Picture::Gray: return fnd::Value(std::string(PMSDKNotificationCell::kGrayImageTag));
    case PMSDKNotificationCell::Picture::Bottom: return fnd::Value(std::string(PMSDKNotificationCell::kBottomImageTag));
    case PMSDKNotificationCell::Picture::Main: break;
    }
    return fnd::Value();
}

}  // namespace

// ---- creation and layout ---------------------------------------------------------

std::shared_ptr<PMSDKNotificationCell>
PMSDKNotificationCell::initAFCellWithType(int32_t type, std::string reuseIdentifier, const ui::Rect& tableBounds)
{
    return std::make_shared<PMSDKNotificationCell>(type, std::move(reuseIdentifier), tableBounds);
}

PMSDKNotificationCell::PMSDKNotificationCell(int32_t type, std::string reuseIdentifier, const ui::Rect& tableBounds)
    : ui::TableViewCell(ui::TableViewCellStyle::Default, std::move(reuseIdentifier)), cellType_(type),
      parentBounds_(tableBounds)
{
    buildSubviews();
}

void PMSDKNotificationCell::buildSubviews()
{
    setClipsToBounds(false);
    const CreationLayout layout = creationLayout(cellType_, parentBounds_.width());
    ui::View& content = *contentView();

    lbl_title_ = std::make_shared<ui::Label>(layout.title);
    lbl_title_->setAutoresizesSubviews(true);
    lbl_title_->setFont(
        ui::Font::named(PMSDKConfig::stringFromKey("kPMCellTitleFont"), cellMetric("kPMCellTitleFontSize")));
    lbl_title_->setMinimumFontSize(cellMetric("kPMCellTitleFontSizeMin"));
    lbl_title_->setAutoresizingMask(ui::FlexibleWidth);
    lbl_title_->setBackgroundColor(ui::Color::clear());
    lbl_title_->setAlpha(1);
    content.addSubview(lbl_title_);

    lbl_main_ = std::make_shared<PMSDKLabelVerticalAlign>(layout.body);
    lbl_main_->setVerticalAlignment(PMSDKLabelVerticalAlign::kVerticalAlignmentTop);
    lbl_main_->setAutoresizesSubviews(true);
    lbl_main_->setFont(
        ui::Font::named(PMSDKConfig::stringFromKey("kPMCellFontName"), cellMetric("kPMCellMainFontSize")));
    lbl_main_->setMinimumFontSize(cellMetric("kPMCellMainFontSizeMin"));
    lbl_main_->setNumberOfLines(2);
    lbl_main_->setLineBreakMode(ui::LineBreakMode::TailTruncation);
    lbl_main_->setTextColor(ui::Color::rgba(0.471f, 0.471f, 0.471f, 1));
    lbl_main_->setBackgroundColor(ui::Color::clear());
    lbl_main_->setAutoresizingMask(ui::FlexibleWidth);
    content.addSubview(lbl_main_);

    img_type_ = std::make_shared<ui::ImageView>(ui::Rect());
    img_type_->setBackgroundColor(ui::Color::clear());
    img_type_->setContentMode(ui::ContentMode::ScaleAspectFit);
    img_type_->setHidden(true);
    content.addSubview(img_type_);

    lbl_type_label_ = std::make_shared<ui::Label>(ui::Rect());
    lbl_type_label_->setBackgroundColor(ui::Color::clear());
    lbl_type_label_->setAdjustsFontSizeToFitWidth(false);
    lbl_type_label_->setFont(ui::Font::named("Helvetica", 11));
    lbl_type_label_->setTextAlignment(ui::TextAlignment::Right);
    lbl_type_label_->setTextColor(ui::Color::black());
    lbl_type_label_->setAutoresizingMask(ui::FlexibleWidth);
    lbl_type_label_->setHidden(true);
    content.addSubview(lbl_type_label_);

    lbl_sponsored_ = std::make_shared<PMGradientLabel>(
        ui::Rect(), std::vector<ui::Color>{ui::Color::gray(0.392f), ui::Color::gray(0.2705f)});
    lbl_sponsored_->layer().setCornerRadius(3);
    ui::Label& badge = *lbl_sponsored_->label();
    badge.setBackgroundColor(ui::Color::clear());
    badge.setTextColor(ui::Color::white());
    badge.setFont(ui::Font::named(PMSDKConfig::stringFromKey("kPMCellFontName"), 11));
    badge.setTextAlignment(ui::TextAlignment::Center);
    badge.setText(PMTranslator::sharedInstance().localizedStringForKey("SPONSORED"));
    badge.setAdjustsFontSizeToFitWidth(true);
    badge.setShadowColor(ui::Color::black());
    badge.setShadowOffset(ui::Size{0, -1});
    setIsSponsored(false);
    content.addSubview(lbl_sponsored_);

    layoutBottomRight(parentBounds_.width(), frame().height());

    if (cellType_ == kTypeLargeIcon || cellType_ == kTypeSmallIcon) {
        img_main_ = std::make_shared<ui::ImageView>(layout.icon);
        img_main_->setContentMode(ui::ContentMode::ScaleAspectFill);
        img_main_->setClearsContextBeforeDrawing(true);
        content.addSubview(img_main_);
    }
}

void PMSDKNotificationCell::layoutBottomRight(ui::Float width, ui::Float height)
{
    img_type_->setFrame(ui::Rect(std::floor(width - 17.5f), std::floor(height - 18.5f), 15, 15));
    lbl_type_label_->setFrame(ui::Rect(0, std::floor(height - 16.5f), std::floor(width - 20.5f), 14));
    lbl_sponsored_->setFrame(ui::Rect(std::floor(width - 67.5f), std::floor(height - 18.5f), 65, 16));
}

void PMSDKNotificationCell::layoutSubviews()
{
    ui::TableViewCell::layoutSubviews();
    parentBounds_ = bounds();
    const ui::Float width = parentBounds_.width(), pr = cellMetric("kPMCellPaddingRight");
    layoutBottomRight(width, frame().height());
    for (ui::View* label : {static_cast<ui::View*>(lbl_title_.get()), static_cast<ui::View*>(lbl_main_.get())}) {
        ui::Rect fitted = label->frame();
        fitted.size.width = std::floor(width - fitted.origin.x - pr);
        label->setFrame(fitted);
    }
}

// ---- state -------------------------------------------------------------------

void PMSDKNotificationCell::setIsSponsored(bool sponsored)
{
    isSponsored_ = sponsored;
    if (!sponsored)
        lbl_sponsored_->setHidden(true);
}

void PMSDKNotificationCell::setIsRead(bool read)
{
    if (auto* background = dynamic_cast<PMNotificationCellBackgroundView*>(backgroundView())) {
        if (background->isRead() != read) {
            background->setIsRead(read);
            background->setNeedsDisplay();
        }
    } else {
        setBackgroundView(std::make_shared<PMNotificationCellBackgroundView>(bounds(), read));
    }
    isRead_ = read;
    for (ui::Label* label : {lbl_title_.get(), static_cast<ui::Label*>(lbl_main_.get()), lbl_type_label_.get()})
        label->setTextColor(cellTextColor(read));
    if (!read || !img_main_)
        return;
    if (!grayImageURL_.empty()) {
        img_main_->setImage(nullptr);
        requestPicture(Picture::Gray, grayImageURL_);
    } else if (!imageURL_.empty() && img_main_->image()) {
        showInGrey(img_main_->image(), imageURL_);
    }
}

void PMSDKNotificationCell::setImageURL(std::string url)
{
    imageURL_ = std::move(url);
    requestPicture(Picture::Main, imageURL_);
}

void PMSDKNotificationCell::setImageBottomURL(std::string url)
{
    imageBottomURL_ = std::move(url);
    requestPicture(Picture::Bottom, imageBottomURL_);
}

// ---- pictures ------------------------------------------------------------------

const std::string& PMSDKNotificationCell::urlOf(Picture picture) const
{
    switch (picture) {
    case Picture::Gray: return grayImageURL_;
    case Picture::Bottom: return imageBottomURL_;
    case Picture::Main: break;
    }
    return imageURL_;
}

void PMSDKNotificationCell::requestPicture(Picture picture, const std::string& url)
{
    if (url.empty())
        return;
    auto reply = std::make_shared<ImageReply>(weakSelf<PMSDKNotificationCell>(), picture, url);
    if (picture == Picture::Main)
        PMSDKWebService::getImageFromUrl(url, std::move(reply));
    else
        PMSDKWebService::getImageFromUrl(url, std::move(reply), tagOf(picture));
}

void PMSDKNotificationCell::showPicture(Picture picture, const std::string& url, gfx::ImageRef image)
{
    if (!image || url.empty() || url != urlOf(picture))
        return;
    switch (picture) {
    case Picture::Bottom: img_type_->setImage(std::move(image)); return;
    case Picture::Gray:
        if (img_main_)
            img_main_->setImage(std::move(image));
        return;
    case Picture::Main:
        if (!img_main_)
            return;
        // A row read before its icon arrived shows the icon in grey too.
        if (isRead_)
            showInGrey(std::move(image), url);
        else
            showIcon(image);
        return;
    }
}

void PMSDKNotificationCell::showInGrey(gfx::ImageRef image, const std::string& url)
{
    fnd::DispatchQueue::global()->async([cell = weakSelf<PMSDKNotificationCell>(), image, url] {
        gfx::ImageRef grey = PMImageUtils::convertToGrayscale(image);
        fnd::RunLoop::performOnMainThread([cell, grey, url] {
            auto self = cell.lock();
            if (self && self->img_main_ && url == self->imageURL_)
                self->showIcon(grey);
        });
    });
}

void PMSDKNotificationCell::showIcon(const gfx::ImageRef& image)
{
    img_main_->setImage(image);
    if (image->size().height >= kLargeIconSide)
        PMSDKDraw::addRoundedCornerToImage(*img_main_, cellMetric("kPMCellImageCornerRadius"));
}
