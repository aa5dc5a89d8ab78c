#include "GLPaintingViewController/GLPaintingViewController.h"

#include "GLPaintingViewController/GLPaintingViewControllerInterface.h"
#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"

#include "uikit/ActivityIndicatorView.h"
#include "uikit/ViewBuilders.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace {

constexpr const char* kPaintImage = "paintfx.png";
constexpr const char* kPaintOnImage = "paintfx_on.png";
constexpr const char* kEraseImage = "erasefx.png";
constexpr const char* kEraseOnImage = "erasefx_on.png";
constexpr const char* kMoveImage = "pan&zoom.png";
constexpr const char* kMoveOnImage = "pan&zoom_on.png";
constexpr const char* kShowMaskImage = "showmask.png";
constexpr const char* kShowMaskOnImage = "showmask_on.png";
constexpr const char* kProgressBackImage = "progress_back.png";

void setButtonImage(const std::shared_ptr<ui::Button>& button, std::string_view name)
{
    if (button)
        button->setImage(gfx::Image::named(name));
}

// Dimmed while it cannot be used.
void enableWithAlpha(const std::shared_ptr<ui::Button>& button, bool enabled)
{
    if (!button)
        return;
    button->setEnabled(enabled);
    button->setAlpha(enabled ? 1.0f : 0.5f);
}

}  // namespace

GLPaintingViewController::GLPaintingViewController() : ui::ViewController(std::string(kInterfaceName))
{
    registerGLPaintingViewControllerInterface();
}

GLPaintingViewController::~GLPaintingViewController() = default;

std::shared_ptr<GLPaintingViewController> GLPaintingViewController::create(const gfx::ImageRef& imageA,
                                                                           const gfx::ImageRef& imageB)
{
    auto controller = std::make_shared<GLPaintingViewController>();
    controller->addPaintingViewWithImageA(imageA, imageB);
    auto painting = controller->paintingView_;
    if (!painting) {
        fnd::log("Mask painter: not opened, as it has no painting surface (OpenGL ES cannot draw here)");
        return nullptr;
    }
    painting->setController(controller->weakSelf<PaintingViewController>());
    ui::View::animate(kFadeInDuration, [painting] { painting->setAlpha(1); });
    return controller;
}

void GLPaintingViewController::addPaintingViewWithImageA(const gfx::ImageRef& imageA, const gfx::ImageRef& imageB)
{
    paintingView_ = PaintingView::create(ui::Rect(0, 0, 0, 0), imageA, imageB);
    if (!paintingView_)
        return;
    paintingView_->setAlpha(0);
    paintingView_->setDelegate(weakSelf<PaintingViewDelegate>());
    // Loading the view here runs viewDidLoad, which finds the painting view.
    const ui::ViewRef& root = view();
    root->insertSubviewAbove(paintingView_, outlets_.backgroundView.get());
    if (fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask))) {
        fnd::RunLoop::main().performAfterDelay<PaintingView>(kMaskLoadDelay, paintingView_, [](PaintingView& painting) {
            // Laid out first: the first layout clears the mask.
            painting.layoutIfNeeded();
            painting.loadMaskTextureFromPath(maskFilePath(MaskFile::CurrentMask));
        });
    }
}

void GLPaintingViewController::viewDidLoad()
{
    auto& o = outlets_;
    setUpBrushSliders();
    redrawBrushView();

    o.drawPreviewBaseView->layer().setBorderColor(ui::Color::rgba(1, 0, 0, 1));
    o.drawPreviewBaseView->layer().setBorderWidth(3);
    o.drawPreviewBrush->setHidden(true);

    if (paintingView_)
        createLocalFileSystem();

    const auto mode = fnd::UserDefaults::standard().stringForKey(k_Painting_View_Mode);
    if (!mode || *mode == kModePaint) {
        btnPaintTouch(nullptr);
    } else if (*mode == kModeErase) {
        btnEraseTouch(nullptr);
    } else if (*mode == kModePanZoom) {
        if (paintingView_)
            paintingView_->setMoveEnabled(true);
        setModeImages(kPaintImage, kEraseImage, kMoveOnImage);
        storeMode(kModePanZoom);
    }

    enableWithAlpha(o.buttonRecentMask, fnd::FileManager::fileExists(maskFilePath(MaskFile::RecentMask)));
    validateUndoButton();
    validateRedoButton();
    redrawBrushView();
}

void GLPaintingViewController::setModeImages(std::string_view paint, std::string_view erase, std::string_view move)
{
    setButtonImage(outlets_.bbiPaint, paint);
    setButtonImage(outlets_.bbiErase, erase);
    setButtonImage(outlets_.bbiMove, move);
}

void GLPaintingViewController::storeMode(std::string_view mode)
{
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setObject(fnd::Value(mode), k_Painting_View_Mode);
    defaults.synchronize();
}

void GLPaintingViewController::enterDrawingMode(int eraseMode)
{
    g_erase_mode = eraseMode;
    if (paintingView_)
        paintingView_->setMoveEnabled(false);
    setModeImages(eraseMode ? kPaintImage : kPaintOnImage, eraseMode ? kEraseOnImage : kEraseImage, kMoveImage);
    storeMode(eraseMode ? kModeErase : kModePaint);
}

void GLPaintingViewController::btnPaintTouch(ui::Control* /*sender*/) { enterDrawingMode(0); }

void GLPaintingViewController::btnEraseTouch(ui::Control* /*sender*/) { enterDrawingMode(1); }

void GLPaintingViewController::btnMoveTouch(ui::Control* /*sender*/)
{
    if (!paintingView_)
        return;
    const bool on = !paintingView_->moveEnabled();
    paintingView_->setMoveEnabled(on);
    if (on) {
        setModeImages(kPaintImage, kEraseImage, kMoveOnImage);
        storeMode(kModePanZoom);
        return;
    }
    // Back to whichever of Paint and Erase was chosen last.
    enterDrawingMode(g_erase_mode);
}

void GLPaintingViewController::btnMaskTouch(ui::Control* /*sender*/)
{
    const auto& button = outlets_.bbiMask;
    button->setSelected(!button->isSelected());
    setButtonImage(button, button->isSelected() ? kShowMaskOnImage : kShowMaskImage);
    if (paintingView_)
        paintingView_->handleShowMask();
}

void GLPaintingViewController::validateUndoButton()
{
    const bool enabled = paintingView_ && paintingView_->isUndoEnabled();
    if (outlets_.undoButton)
        outlets_.undoButton->setEnabled(enabled);
    auto& defaults = fnd::UserDefaults::standard();
    defaults.setBool(enabled, k_Need_To_Load_Undo);
    defaults.synchronize();
}

void GLPaintingViewController::validateRedoButton()
{
    const bool enabled = paintingView_ && !paintingView_->undoActions().empty() &&
        paintingView_->currentUndoIndex() < int(paintingView_->undoActions().size());
    setRedoButtonEnabled(enabled);
}

void GLPaintingViewController::setRedoButtonEnabled(bool enabled)
{
    if (outlets_.redoButton)
        outlets_.redoButton->setEnabled(enabled);
}

void GLPaintingViewController::buttonUndoTouch(ui::Control* /*sender*/)
{
    if (paintingView_)
        paintingView_->doUndo();
    validateUndoButton();
    validateRedoButton();
}

void GLPaintingViewController::buttonRedoTouch(ui::Control* /*sender*/)
{
    if (paintingView_)
        paintingView_->doRedo();
    validateUndoButton();
    validateRedoButton();
}

void GLPaintingViewController::btnReverseTouch(ui::Control* /*sender*/)
{
    if (!paintingView_)
        return;
    g_tex_direction = g_tex_direction ? 0 : 1;
    paintingView_->refresh();
    // The reversal goes into the mask itself: the inverted mask becomes a
    // step, shown with the flag back at 0.
    if (!paintingView_->isUndoing() && paintingView_->saveMaskToUndoWithAction(MaskUndoHistory::kInvertAction))
        paintingView_->_restoreMask();
    if (paintingView_->isUndoEnabled()) {
        if (auto owner = delegate())
            if (auto toolbar = owner->m_filter_preview_vc())
                toolbar->buttonReverseTouch(nullptr);
    }
    validateUndoButton();
    validateRedoButton();
}

void GLPaintingViewController::btnRecentMaskTouch(ui::Control* /*sender*/)
{
    // A recent mask that cannot be read leaves the mask empty and no step.
    if (paintingView_ && paintingView_->loadRecentMask())
        paintingView_->saveMaskToUndoWithAction(MaskUndoHistory::kMaskAction);
    validateUndoButton();
    validateRedoButton();
}

void GLPaintingViewController::btnClearAll(ui::Control* /*sender*/)
{
    if (paintingView_)
        paintingView_->eraseAndFit(false);
    if (auto deleted = deleteMaskFile(MaskFile::CurrentMask); !deleted)
        fnd::log("Mask painter: " + deleted.error().localizedDescription());
    if (paintingView_)
        paintingView_->history().clear();
    undoIndexOnEnterence_ = 0;
    validateUndoButton();
    validateRedoButton();
    g_tex_direction = 0;
    if (paintingView_)
        paintingView_->refresh();
    isClearButtonWasPressed_ = true;
}

void GLPaintingViewController::buttonDoneTouch(ui::Control* /*sender*/)
{
    // A second press before the screen is gone would store and report twice.
    if (isLeaving_)
        return;
    isLeaving_ = true;
    if (auto owner = delegate()) {
        if (auto waiting = owner->waiting_view()) {
            waiting->setFrame(
                ui::Rect(kWaitingViewX, kWaitingViewY, waiting->frame().size.width, waiting->frame().size.height));
            view()->addSubview(waiting);
        }
    }
    // The waiting view shows before the store begins.
    fnd::RunLoop::main().performAfterDelay<GLPaintingViewController>(0, weakSelf<GLPaintingViewController>(),
                                                                     [](GLPaintingViewController& c) { c.leave(); });
}

void GLPaintingViewController::leave()
{
    storeMask();
    writeBrushOnLeaving();
    if (auto owner = delegate())
        owner->glPaintingViewControllerDidPressFX(*this);
}

void GLPaintingViewController::buttonCancelTouch(ui::Control* sender)
{
    if (isLeaving_)
        return;
    const int entry = undoIndexOnEnterence_;
    if (entry == 0) {
        if (isClearButtonWasPressed_)
            btnRecentMaskTouch(sender);
        else
            btnClearAll(sender);
    } else if (paintingView_) {
        // The steps of the opening come back whole, whatever was undone or
        // trimmed since; only this visit's step files go.
        paintingView_->history().rollBackToEntry();
        paintingView_->loadUndoStepAtIndex(entry - 1);
    }
    buttonDoneTouch(sender);
}

void GLPaintingViewController::btnDismissTouch(ui::Control* /*sender*/)
{
    writeBrushOnLeaving();
    if (paintingView_)
        paintingView_->fitGLViewToContainer();
    if (auto owner = delegate())
        owner->glPaintingViewControllerDidPressDismiss(*this);
}

void GLPaintingViewController::touchesBegan(const ui::TouchSet& touches, const ui::Event& event)
{
    if (paintingView_)
        paintingView_->touchesBegan(touches, event);
}

void GLPaintingViewController::touchesMoved(const ui::TouchSet& touches, const ui::Event& event)
{
    if (paintingView_)
        paintingView_->touchesMoved(touches, event);
}

void GLPaintingViewController::touchesEnded(const ui::TouchSet& touches, const ui::Event& event)
{
    if (paintingView_)
        paintingView_->touchesEnded(touches, event);
}

void GLPaintingViewController::showActivityIndicator()
{
    auto back = ui::makeImageView(ui::Rect(115, 195, 90, 90), kProgressBackImage);
    back->setAlpha(0.7f);
    back->setTag(kActivityBackTag);
    view()->addSubview(back);
    auto indicator = std::make_shared<ui::ActivityIndicatorView>(ui::ActivityIndicatorViewStyle::WhiteLarge);
    indicator->setFrame(ui::Rect(145, 225, 30, 30));
    indicator->setTag(kActivityIndicatorTag);
    view()->addSubview(indicator);
    indicator->startAnimating();
}

void GLPaintingViewController::hideActivityIndicator()
{
    for (int tag : {kActivityIndicatorTag, kActivityBackTag})
        if (auto* tagged = view()->viewWithTag(tag))
            tagged->removeFromSuperview();
}
