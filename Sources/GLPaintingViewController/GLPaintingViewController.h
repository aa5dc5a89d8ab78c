#pragma once

#include "GLPaintingViewController/GLPaintingViewControllerDelegate.h"
#include "GLPaintingViewController/PaintingView.h"

#include "Controls/VTSliderReduced.h"

#include "uikit/Button.h"
#include "uikit/ImageView.h"
#include "uikit/ViewController.h"

#include "foundation/Value.h"

#include "graphics/Image.h"

#include <memory>
#include <optional>
#include <string>
#include <string_view>

// String: the mode chosen last, "Paint", "Erase" or "PanZoom"; absent is Paint.
inline constexpr std::string_view k_Painting_View_Mode = "k_Painting_View_Mode";
// Numbers: the brush sliders' values as last left, so that the next opening
// paints with the same brush; absent (or out of a slider's range) is the
// slider's default.
inline constexpr std::string_view k_Painting_Brush_Diameter = "k_Painting_Brush_Diameter";
inline constexpr std::string_view k_Painting_Brush_Softness = "k_Painting_Brush_Softness";
inline constexpr std::string_view k_Painting_Brush_Opacity = "k_Painting_Brush_Opacity";

// The mask painter: the user paints, over image A, where image B (the
// picture with the previewed effect) shows, in the modes Paint, Erase and
// Pan & Zoom, with three brush sliders and preset brushes, undo and redo,
// reverse, clear, show-mask and the recent mask. Done (and Cancel, after
// rolling the history back to the opening) stores the mask files and tells
// the delegate; dismiss only tells it. Every way out writes the brush kept
// for the next opening. Landscape only.
//
// Its views come from the interface "GLPaintingViewController" (see
// GLPaintingViewControllerInterface.h); the painting view lies behind them.
class GLPaintingViewController : public ui::ViewController, public PaintingViewDelegate, public PaintingViewController {
public:
    static constexpr std::string_view kInterfaceName = "GLPaintingViewController";
    static constexpr std::string_view kModePaint = "Paint";
    static constexpr std::string_view kModeErase = "Erase";
    static constexpr std::string_view kModePanZoom = "PanZoom";
    // Tags of the dormant activity views.
    static constexpr int kActivityIndicatorTag = 200;
    static constexpr int kActivityBackTag = 201;

    // The painter over images A and B (of one size); null, with the reason
    // logged, when no GL painting view can be made.
    static std::shared_ptr<GLPaintingViewController> create(const gfx::ImageRef& imageA, const gfx::ImageRef& imageB);
    // The interface without a painting view.
    GLPaintingViewController();
    ~GLPaintingViewController() override;

    std::shared_ptr<GLPaintingViewControllerDelegate> delegate() const { return delegate_.lock(); }
    void setDelegate(std::weak_ptr<GLPaintingViewControllerDelegate> delegate) { delegate_ = std::move(delegate); }
    const std::shared_ptr<PaintingView>& paintingView() const { return paintingView_; }

    void viewDidLoad() override;
    unsigned supportedInterfaceOrientations() const override { return ui::InterfaceOrientationMaskLandscape; }

    // ---- the brush
    // Rebuilds the brush images from the sliders: the preview, the painting
    // brush and the outline; the sliders' values are kept for the next opening.
    void redrawBrushView();

    // ---- undo controls
    void validateUndoButton() override;
    void validateRedoButton();
    void setRedoButtonEnabled(bool enabled) override;

    // ---- actions of the interface
    void btnPaintTouch(ui::Control* sender);
    void btnEraseTouch(ui::Control* sender);
    void btnMoveTouch(ui::Control* sender);
    void btnMaskTouch(ui::Control* sender);
    void btnReverseTouch(ui::Control* sender);
    void btnClearAll(ui::Control* sender);
    void btnRecentMaskTouch(ui::Control* sender);
    void buttonUndoTouch(ui::Control* sender);
    void buttonRedoTouch(ui::Control* sender);
    void buttonDoneTouch(ui::Control* sender);
    void buttonCancelTouch(ui::Control* sender);
    void btnDismissTouch(ui::Control* sender);
    void buttonBrushTypeSelectTouch(ui::Control* sender);
    void brushWidthValueChanged(ui::Control* sender);
    void brushOpacityValueChanged(ui::Control* sender);
    void brushSharpnessValueChanged(ui::Control* sender);
    void brushWidthSliderTouchUpInside(ui::Control* sender);
    void brushOpacitySliderTouchUpInside(ui::Control* sender);
    void brushSharpnessTouchUpInside(ui::Control* sender);

    // Touches outside the painting view reach it all the same.
    void touchesBegan(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesMoved(const ui::TouchSet& touches, const ui::Event& event) override;
    void touchesEnded(const ui::TouchSet& touches, const ui::Event& event) override;

    // ---- files
    // The mask folders, and the undo history of the last visit when undo was
    // left enabled (and it holds together), else none.
    void createLocalFileSystem();
    // The folder's entries as {"path": name, "lastModDate": date}, newest
    // first; null (logged) when the folder cannot be listed.
    static std::optional<fnd::Value::Array> contentsOfDirectoryAtPathSorted(const std::string& path);
    // Done's store: the mask and the history when something was painted (or
    // a history restored), else Clear.
    void storeMask();
    // Forgets the history at the next opening.
    static void clearUndo();
    // "mask<n>.msk", n the number of entries of "UserMasks".
    static std::string validSaveMaskName();
    // The name of that entry of "UserMasks" (newest first), or empty.
    static std::string loadMaskNameWithIndex(int index);

    // ---- dormant
    // The opening's first steps without the fade and without the controller link.
    void addPaintingViewWithImageA(const gfx::ImageRef& imageA, const gfx::ImageRef& imageB);
    void showActivityIndicator();
    void hideActivityIndicator();

    // ---- the views of the interface (its builder sets them)
    struct Outlets {
        std::shared_ptr<ui::Button> bbiPaint, bbiErase, bbiMove, bbiMask, buttonReverseMask, buttonClearMask,
            buttonRecentMask, undoButton, redoButton, buttonDone, buttonCancel;
        std::shared_ptr<ui::ImageView> selectedBrushView;
        std::shared_ptr<VTSliderReduced> brushWidthSlider, brushOpacitySlider, brushSharpnessSlider;
        std::shared_ptr<ui::ImageView> brushOutletView, drawPreview, drawPreviewBrush;
        ui::ViewRef drawPreviewBaseView;
        // Holds the pattern background, behind everything.
        ui::ViewRef backgroundView;
    };
    void setOutlets(Outlets outlets) { outlets_ = std::move(outlets); }
    const Outlets& outlets() const { return outlets_; }
    const std::shared_ptr<ui::Button>& undoButton() const { return outlets_.undoButton; }
    const std::shared_ptr<ui::Button>& redoButton() const { return outlets_.redoButton; }

    std::shared_ptr<ui::ImageView> brushOutletView() override { return outlets_.brushOutletView; }
    std::shared_ptr<ui::View> drawPreviewBaseView() override { return outlets_.drawPreviewBaseView; }
    std::shared_ptr<ui::ImageView> drawPreviewBrush() override { return outlets_.drawPreviewBrush; }
    std::shared_ptr<ui::ImageView> drawPreview() override { return outlets_.drawPreview; }

    bool isUndoLoaded() const { return isUndoLoaded_; }
    int undoIndexOnEnterence() const { return undoIndexOnEnterence_; }
    bool isClearButtonWasPressed() const { return isClearButtonWasPressed_; }
    int selectedBrushType() const { return _selectedBrushType; }

    // The delay of the stored mask's load after opening, and the fade in.
    static constexpr double kMaskLoadDelay = 0.1;
    static constexpr double kFadeInDuration = 1.5;
    // The preset brushes' transition of the sliders.
    static constexpr double kPresetTransitionDuration = 0.3;
    // Where Done puts the delegate's waiting view.
    static constexpr ui::Float kWaitingViewX = 30, kWaitingViewY = 10;

private:
    // Paint (0) or Erase (1): the view paints again, and the mode is kept.
    void enterDrawingMode(int eraseMode);
    void setModeImages(std::string_view paint, std::string_view erase, std::string_view move);
    void storeMode(std::string_view mode);
    // Done's steps after the waiting view shows: store, then tell the delegate.
    void leave();
    // A slider's touch-up: the brush is rebuilt when that slider moved.
    void rebuildIfMoved(bool moved);
    // The sliders' titles and ranges, and the values kept from the last opening.
    void setUpBrushSliders();
    // Keeps the sliders' values in memory only: a slider moves many times a
    // visit, and the defaults' own save writes them in the background.
    void storeBrushSliders();
    // Writes the kept brush (and any other pending default) as the screen
    // closes, whichever way it is left.
    void writeBrushOnLeaving();

    std::weak_ptr<GLPaintingViewControllerDelegate> delegate_;
    std::shared_ptr<PaintingView> paintingView_;
    Outlets outlets_;
    bool isUndoLoaded_ = false;
    int undoIndexOnEnterence_ = 0;
    bool _isBrushWidthSliderValueChanged = false;
    bool _isBrushOpacitySliderValueChanged = false;
    bool _isBrushSharpnessSliderValueChanged = false;
    int _selectedBrushType = 0;
    bool isClearButtonWasPressed_ = false;
    // Done or Cancel was pressed: the store and the report are under way.
    bool isLeaving_ = false;
};
