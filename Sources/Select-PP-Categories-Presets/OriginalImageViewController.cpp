#include "Select-PP-Categories-Presets/OriginalImageViewController.h"

#include "Select-PP-Categories-Presets/BrowserInterfaces.h"

#include "uikit/ViewBuilders.h"

namespace {

const ui::Rect kScreen(0, 0, 1024, 768);
// Close stands on a plate of its own in the strip above the photo: the
// dimmed screen beneath (the browser's own Cancel is there) never shows
// through its title.
const ui::Rect kCloseFrame(kScreen.width() - 110, 8, 100, 36);
const ui::Rect kContentFrame(32, 52, 960, 700);
const ui::Color kClosePlateColour = ui::Color::gray(0.3f);

}  // namespace

OriginalImageViewController::OriginalImageViewController()
    : ui::ViewController(std::string(kOriginalImageViewControllerInterfaceName))
{
}

void OriginalImageViewController::registerInterface()
{
    browser_interfaces::registerInterfaceOf<OriginalImageViewController>(
        kOriginalImageViewControllerInterfaceName, [](auto& owner) {
            auto* overlay = &owner;
            auto root = std::make_shared<ui::View>(kScreen);
            root->setBackgroundColor(ui::Color::clear());
            // It covers the screen: keys stop here, Escape is its Close.
            root->setModalLayer(true);
            overlay->backgroundShadowView_ = std::make_shared<ui::View>(kScreen);
            overlay->backgroundShadowView_->setBackgroundColor(ui::Color::gray(0, 0.85f));
            root->addSubview(overlay->backgroundShadowView_);
            overlay->contentImageView_ = std::make_shared<ui::ImageView>(kContentFrame);
            root->addSubview(overlay->contentImageView_);
            auto close = ui::makeButton(kCloseFrame, "Close", ui::Font::boldSystemFont(17), ui::Color::white());
            close->setBackgroundColor(kClosePlateColour);
            close->layer().setCornerRadius(6);
            close->setAccessibilityLabel("Close original");
            close->addTarget(overlay, &OriginalImageViewController::closeOriginalImageViewClick,
                             ui::ControlEventTouchUpInside);
            root->addSubview(close);
            overlay->setView(root);
            return browser_interfaces::Objects{root};
        });
}

void OriginalImageViewController::viewDidLoad()
{
    backgroundShadowView_->setAlpha(0);
    contentImageView_->setAlpha(0);
    if (originalImage_)
        showAnimatedContentImageView();
}

void OriginalImageViewController::setOriginalImage(gfx::ImageRef image)
{
    if (image == originalImage_)
        return;
    originalImage_ = std::move(image);
    if (isViewLoaded() && originalImage_)
        showAnimatedContentImageView();
}

void OriginalImageViewController::showAnimatedContentImageView()
{
    const ui::Size image = originalImage_ ? originalImage_->size() : ui::Size{};
    const ui::Rect content = contentImageView_->bounds();
    // A small photo is shown at its own size, never enlarged.
    const bool larger = image.width > content.width() || image.height > content.height();
    contentImageView_->setContentMode(larger ? ui::ContentMode::ScaleAspectFit : ui::ContentMode::Center);
    contentImageView_->setImage(originalImage_);
    ui::View::beginAnimations(kOriginalImageShowAnimation);
    ui::View::setAnimationDuration(kFadeDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseOut);
    backgroundShadowView_->setAlpha(1);
    contentImageView_->setAlpha(1);
    ui::View::commitAnimations();
}

void OriginalImageViewController::hideAnimatedContentImageView()
{
    view();
    ui::View::beginAnimations(kOriginalImageCloseAnimation);
    ui::View::setAnimationDuration(kFadeDuration);
    ui::View::setAnimationCurve(ui::ViewAnimationCurve::EaseIn);
    ui::View::setAnimationDelegate(this);
    ui::View::setAnimationDidStopSelector(&OriginalImageViewController::animationDidStop);
    contentImageView_->setAlpha(0);
    backgroundShadowView_->setAlpha(0);
    ui::View::commitAnimations();
}

void OriginalImageViewController::animationDidStop(const std::string& animationID, bool, void*)
{
    if (animationID != kOriginalImageCloseAnimation)
        return;
    if (auto delegate = delegate_.lock())
        delegate->modalViewControllerDidFinish(*this);
}
