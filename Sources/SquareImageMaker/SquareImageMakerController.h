#pragma once

#include "SquareImageMaker/SquareImageMakerControllerDelegate.h"
#include "SquareImageMaker/SquareView.h"

#include "uikit/Button.h"
#include "uikit/GestureRecognizer.h"
#include "uikit/ImageView.h"
#include "uikit/Label.h"
#include "uikit/ScrollView.h"
#include "uikit/ViewController.h"

#include "graphics/Image.h"

#include <memory>
#include <string_view>

// Bool: the mode the square maker opens in, YES crop to a square, absent or
// NO keep the photo whole. Spelled as designed.
inline constexpr std::string_view kSqareImageMakerControllerShowSquare = "SqareImageMakerControllerShowSquare";

// The screen that follows the pick of a new photo when the square option is
// on: the user pans and zooms the photo under a square window and takes that
// square, or switches to keeping the photo whole. OK hands the photo and the
// cut (or none) to the delegate, Cancel says nothing was chosen. The delegate
// shows the screen's view over its own and removes it; the screen never
// closes itself. The mode last used is remembered across runs.
//
// Its views come from the interface "SquareImageMakerController" (see
// SquareImageMakerControllerInterface.h): the photo's image view is the
// zoomed content of a scroll view that lies exactly over the square window.
class SquareImageMakerController : public ui::ViewController, public ui::ScrollViewDelegate {
public:
    explicit SquareImageMakerController(gfx::ImageRef image);

    std::shared_ptr<SquareImageMakerControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<SquareImageMakerControllerDelegate> delegate) { delegate_ = std::move(delegate); }

    const gfx::ImageRef& image() const { return image_; }
    void setImage(gfx::ImageRef image) { image_ = std::move(image); }
    const std::shared_ptr<ui::ImageView>& contentImageView() const { return contentImageView_; }
    void setContentImageView(std::shared_ptr<ui::ImageView> view) { contentImageView_ = std::move(view); }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scrollView_; }
    void setScrollView(std::shared_ptr<ui::ScrollView> view) { scrollView_ = std::move(view); }
    const std::shared_ptr<SquareView>& squareView() const { return squareView_; }
    void setSquareView(std::shared_ptr<SquareView> view) { squareView_ = std::move(view); }
    const std::shared_ptr<ui::Button>& changeModeButton() const { return changeModeButton_; }
    void setChangeModeButton(std::shared_ptr<ui::Button> button) { changeModeButton_ = std::move(button); }
    const ui::ViewRef& hintView() const { return hintView_; }
    void setHintView(ui::ViewRef view) { hintView_ = std::move(view); }
    const std::shared_ptr<ui::Label>& hintLabel() const { return hintLabel_; }
    void setHintLabel(std::shared_ptr<ui::Label> label) { hintLabel_ = std::move(label); }

    // YES: the OK button cuts the square under the window; NO: keeps the photo whole.
    bool cropMode() const { return cropMode_; }
    // The image view's frame as the interface lays it out: square, the
    // window's size, at the scroll view's content origin.
    ui::Rect startImageViewFrame() const { return startImageViewFrame_; }
    // The image view's crop-mode frame, kept while keep-whole mode shows the
    // photo in another one.
    ui::Rect savedFrame() const { return savedFrame_; }

    void viewDidLoad() override;

    // The interface's actions.
    void okButtonClick(ui::Control* sender);
    void cancelButtonClick(ui::Control* sender);
    void changeModeButtonClick(ui::Control* sender);
    void handleDoubleTap(ui::GestureRecognizer* sender);

    ui::View* viewForZoomingInScrollView(ui::ScrollView& scrollView) override;

    // Cuts the square (in crop mode, unless there is nothing to cut) and
    // reports OK to the delegate.
    void finishViewController();

    // The keep-whole frame's size, and where OK puts the waiting view.
    static constexpr ui::Float kKeepWholeWidth = 700;
    static constexpr ui::Float kKeepWholeHeight = 716;
    static constexpr ui::Float kWaitingViewX = 131;
    // The range of the zoom while cropping.
    static constexpr ui::Float kMinimumZoom = 1.0f;
    static constexpr ui::Float kMaximumZoom = 3.0f;
    // Seconds of each half of the hint's fade in and out, of its rest at
    // full strength between them (time to read it), and of a mode switch.
    static constexpr double kHintFadeDuration = 2.0;
    static constexpr double kHintReadingTime = 3.0;
    static constexpr double kModeSwitchDuration = 0.3;
    // What the hint says in each mode.
    static constexpr const char* kCropHint = "Drag and pinch the photo to choose its square";
    static constexpr const char* kKeepWholeHint = "The whole photo is kept. Tap Whole photo to choose a square";

private:
    // Sizes the image view to cover the window with the photo and answers
    // the square of it that shows centred in the window.
    ui::Rect fitPhotoToSquare();
    void enterKeepWholeMode();
    void enterCropMode();
    // Scrolls the centre square of the crop frame into the window.
    void centreSquare();
    // Says what the current mode does: fades the hint in, lets it rest, then
    // fades it out; a later call (a mode switch) starts it over.
    void showHint();
    // The square under the window at the photo's resolution, or null when
    // the window shows the whole photo (a square at zoom 1).
    gfx::ImageRef cutSquare() const;

    std::weak_ptr<SquareImageMakerControllerDelegate> delegate_;
    gfx::ImageRef image_;
    std::shared_ptr<ui::ImageView> contentImageView_;
    std::shared_ptr<ui::ScrollView> scrollView_;
    std::shared_ptr<SquareView> squareView_;
    std::shared_ptr<ui::Button> changeModeButton_;
    ui::ViewRef hintView_;
    std::shared_ptr<ui::Label> hintLabel_;
    // Counts the hint's showings: the fade of an earlier one stops there.
    unsigned hintShowing_ = 0;
    bool cropMode_ = false;
    ui::Rect startImageViewFrame_;
    ui::Rect savedFrame_;
};
