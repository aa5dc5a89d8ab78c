#pragma once

#include "uikit/ActivityIndicatorView.h"
#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/ScrollView.h"
#include "uikit/ViewController.h"

#include <memory>
#include <vector>

// The postcard's crop step, "Move and Scale": the user pans and zooms the
// photo inside a window of the card's proportions; continuing cuts the
// visible part out of the full photo, scales it to the print size (1800 x
// 1200, or 1200 x 1800 for a portrait card) and stores it as the order's
// final photo. The card is landscape unless the photo is taller than wide.
// Its views come from its interface file; the photo's copy and the crop are
// made on the global queue, every view change on the main queue.
class PCCropViewController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    static constexpr const char* kNibName = "Postcard.framework/Resources/PCCropView";
    // The strip at the foot of the screen (the continue button's) that the
    // window is centred above and no border covers.
    static constexpr ui::Float kFootHeight = 60;
    static constexpr double kNoticeFadeDuration = 0.4;
    static constexpr double kNoticeShownDuration = 2.5;
    // How long the overlay stays after the next screen was asked for, so
    // that it covers the push.
    static constexpr double kOverlayAfterCrop = 0.85;

    static std::shared_ptr<PCCropViewController> create();
    // Registers the interface file and the screen with the flow router.
    static void registerScreen();

    PCCropViewController();

    void continueButtonTouched();
    // The part of a photo of `photo` pixels the window shows: the window of
    // `window` points at `offset` over the photo shown at `shown` points
    // (zoom included), rounded out to whole pixels.
    static gfx::Rect cropRectInPhoto(gfx::Size photo, ui::Point offset, ui::Size window, ui::Size shown);

    ui::View* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;
    void scrollViewDidEndZooming(ui::ScrollView& scrollView, ui::View* view, ui::Float scale) override;

    void viewDidLoad() override;
    void viewWillAppear(bool animated) override;
    void viewDidAppear(bool animated) override;
    void viewDidDisappear(bool animated) override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    // ---- outlets, set by the interface file
    ui::ScrollView* scrollView() const { return scrollView_.get(); }
    void setScrollView(std::shared_ptr<ui::ScrollView> view) { scrollView_ = std::move(view); }
    ui::ActivityIndicatorView* activityView() const { return activityView_.get(); }
    void setActivityView(std::shared_ptr<ui::ActivityIndicatorView> view) { activityView_ = std::move(view); }
    ui::ImageView* overlayImageView() const { return overlayImageView_.get(); }
    void setOverlayImageView(std::shared_ptr<ui::ImageView> view) { overlayImageView_ = std::move(view); }
    ui::Button* continueButton() const { return continueButton_.get(); }
    void setContinueButton(std::shared_ptr<ui::Button> button) { continueButton_ = std::move(button); }
    ui::View* growlView() const { return growlView_.get(); }
    void setGrowlView(std::shared_ptr<ui::View> view) { growlView_ = std::move(view); }

    ui::ImageView* imageView() const { return imageView_.get(); }
    const std::vector<ui::ViewRef>& borders() const { return borders_; }

private:
    // The interface file's builder; a screen made without the router still loads it.
    static void registerInterface();
    void _prepareCropUtility();
    void _displayCropBorders();
    void _performCrop();
    void showNotice();

    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<ui::ActivityIndicatorView> activityView_;
    std::shared_ptr<ui::ImageView> overlayImageView_;
    std::shared_ptr<ui::Button> continueButton_;
    std::shared_ptr<ui::View> growlView_;
    std::shared_ptr<ui::ImageView> imageView_;
    std::vector<ui::ViewRef> borders_;
};
