// The painted mask: handing the previewed effect to the mask painter and
// back, blending previews through the mask, and forgetting it after an
// apply, an undo or a new photo.

#include "KestrovaViewController/KestrovaHandOffDelegate.h"
#include "KestrovaViewController/KestrovaViewController.h"

#include "GLPaintingViewController/GLPaintingViewController.h"
#include "GLPaintingViewController/Shared/MaskFiles.h"
#include "GLPaintingViewController/Shared/TextureDirection.h"
#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "ImageEditorViewController/FilterPreviewVC.h"
#include "PostProcess/PostProcessGlobals.h"

#include "foundation/FileManager.h"
#include "foundation/Log.h"
#include "foundation/RunLoop.h"
#include "foundation/UserDefaults.h"

namespace {

// The preview area: the screen's, and the larger one image B renders at.
constexpr int kPreviewAreaWidth = 640, kPreviewAreaHeight = 480;
constexpr int kPaintingPreviewWidth = 600, kPaintingPreviewHeight = 800;
// The painter stays over the screen until the preview through the new mask shows.
constexpr double kPainterDismissDelay = 0.3;

void deleteMaskFileLogged(MaskFile file)
{
    if (auto deleted = deleteMaskFile(file); !deleted)
        fnd::log("the painted mask was not deleted: " + deleted.error().localizedDescription());
}

}  // namespace

bool KestrovaViewController::isDrawingMaskPresent()
{
    return fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)) &&
        gfx::Image::fromFile(maskFilePath(MaskFile::CurrentMaskImage)) != nullptr;
}

bool KestrovaViewController::_maskExists() { return fnd::FileManager::fileExists(maskFilePath(MaskFile::CurrentMask)); }

void KestrovaViewController::_removeDrawingMask()
{
    // The mask file goes first: it alone says a mask is in force, so a stop
    // between the two deletions leaves no mask rather than one without a picture.
    deleteMaskFileLogged(MaskFile::CurrentMask);
    deleteMaskFileLogged(MaskFile::CurrentMaskImage);
    if (m_tool != kToolNone && m_tool != kToolPreview && m_tool != kToolAdjust)
        deleteMaskFileLogged(MaskFile::RecentMask);
    g_tex_direction = 0;
    if (m_filter_preview_vc)
        m_filter_preview_vc->setApplyMask(false);
    // Image B was painted against this mask: the next painting renders anew.
    m_prev_selected_pp = nullptr;
    m_cachedGLPreviewImage = nullptr;
    fnd::UserDefaults& defaults = fnd::UserDefaults::standard();
    defaults.setBool(false, kMaskEnabledKey);
    defaults.setBool(false, kReversedMaskKey);
    defaults.setBool(false, k_Need_To_Load_Undo);
    defaults.setInteger(0, k_Current_Undo_Index);
    defaults.synchronize();
}

gfx::ImageRef KestrovaViewController::blendPreviewThroughMask(const gfx::ImageRef& preview)
{
    FilterPreviewVC* panel = m_filter_preview_vc.get();
    // A reshaping effect's picture does not lie over the photo: blended, the
    // photo would show stretched to the frame's shape.
    if (!preview || !panel || !panel->applyMask() || !m_selected_pp || !m_selected_pp->keeps_photo_geometry())
        return preview;
    const ui::Size size = preview->size();
    if (!panel->scaledOrigin() || panel->scaledOrigin()->size() != size) {
        // Made once per mask and preview size: later renders reuse them.
        panel->setScaledOrigin(ServiceUtils::imageScaled(m_selected_image, size.width, size.height));
        const gfx::ImageRef mask = gfx::Image::fromFile(maskFilePath(MaskFile::CurrentMaskImage));
        panel->setScaledMask(mask ? ServiceUtils::imageScaled(mask, size.width, size.height) : nullptr);
    }
    if (!panel->scaledOrigin() || !panel->scaledMask()) {
        // Without the mask's picture nothing can be blended: the whole
        // effect shows, and the switch says so.
        panel->setScaledOrigin(nullptr);
        panel->buttonMaskTouch(nullptr);
        return preview;
    }
    const gfx::ImageRef blended = FilterPreviewVC::imageFromSoftwareRenderResultOfImageA(
        preview, panel->scaledOrigin(), panel->scaledMask(), panel->reverseMask());
    return blended ? blended : preview;
}

void KestrovaViewController::handOffFinishedPreview(const gfx::ImageRef& preview)
{
    if (m_filter_preview_vc && m_filter_preview_vc->isEffectDrawingMode())
        _previewForGLIsReady(preview);
    if (leavingGL) {
        leavingGL = false;
        fnd::RunLoop::main().performAfterDelay(kPainterDismissDelay, weakSelf<KestrovaViewController>(),
                                               [](KestrovaViewController& c) { c._finalizeGLDismissing(); });
    }
}

// ---- painting where the previewed effect applies

void KestrovaViewController::showGLPaintingAnimated(bool /*animated*/)
{
    // The painter works on the previewed effect, whose toolbar it keeps, and
    // only where the toolbar offers it (never on a preset or a frame), however
    // the request came.
    if (m_tool != kToolPreview || !m_filter_preview_vc || !m_filter_preview_vc->offersMaskPainting())
        return;
    if (m_selected_pp && !m_selected_pp->keeps_photo_geometry())
        return;
    setTool(kToolPainting);
    // Unless the painter could not even start (the screen is back in mode 4).
    if (m_tool == kToolPainting)
        view()->addSubview(m_waiting_view);
}

void KestrovaViewController::enterPaintingMode()
{
    gPreviewWidth = kPaintingPreviewWidth;
    gPreviewHeight = kPaintingPreviewHeight;
    const bool sameEffect = m_selected_pp && m_selected_pp == m_prev_selected_pp;
    m_prev_selected_pp = m_selected_pp;
    if (sameEffect && m_cachedGLPreviewImage) {
        // Nothing changed since the last painting: its image B serves again.
        view()->addSubview(m_waiting_view);
        fnd::RunLoop::main().performAfterDelay(0, weakSelf<KestrovaViewController>(), [](KestrovaViewController& c) {
            if (c.m_tool == kToolPainting)
                c._previewForGLIsReady(c.m_cachedGLPreviewImage);
            else
                c.restorePreviewArea();
        });
        return;
    }
    cancelGeneratingPreview();
    // The next render reads its source again, at the painter's size.
    PostProcess::global_clean();
    if (m_filter_preview_vc)
        m_filter_preview_vc->setApplyMask(sameEffect);
    if (m_selected_pp)
        beginGettingPreview();
    else
        _previewForGLIsReady(nullptr);
}

void KestrovaViewController::_previewForGLIsReady(const gfx::ImageRef& imageB)
{
    m_cachedGLPreviewImage = imageB;
    const gfx::ImageRef imageA =
        imageB ? ServiceUtils::imageScaled(m_selected_image, imageB->size().width, imageB->size().height) : nullptr;
    std::shared_ptr<GLPaintingViewController> painter;
    if (imageA && imageB)
        painter = GLPaintingViewController::create(imageA, imageB);
    cancelGeneratingPreview();
    PostProcess::global_clean();
    restorePreviewArea();
    m_waiting_view->removeFromSuperview();
    if (painter) {
        m_glPaintingViewController = painter;
        painter->setDelegate(handOffDelegate());
        presentViewController(painter, true);
        return;
    }
    // Left in mode 5 with the toolbar drawing, every later preview would
    // come back here: the screen returns to the plain preview.
    if (imageA && imageB)
        ui::AlertView::create("Can't paint a mask", "OpenGL ES is not available on this computer.", {}, "OK")->show();
    else
        ServiceUtils::displayOKAlert("You must apply effect to use this tool", "");
    returnFromPaintingToPreview();
}

void KestrovaViewController::restorePreviewArea()
{
    gPreviewWidth = kPreviewAreaWidth;
    gPreviewHeight = kPreviewAreaHeight;
}

void KestrovaViewController::returnFromPaintingToPreview()
{
    if (m_filter_preview_vc)
        m_filter_preview_vc->setIsEffectDrawingMode(false);
    restorePreviewArea();
    m_waiting_view->removeFromSuperview();
    // Directly, as the painter's return does: the toolbar stays as it is.
    m_tool = kToolPreview;
    validateUndoRedoButtons();
}

void KestrovaViewController::glPaintingViewControllerDidPressFX(GLPaintingViewController& /*painter*/)
{
    fnd::RunLoop::main().performAfterDelay(0, weakSelf<KestrovaViewController>(), [](KestrovaViewController& c) {
        c._delayedDismissOfGLPaintingViewController();
    });
    if (m_filter_preview_vc)
        m_filter_preview_vc->setIsEffectDrawingMode(false);
}

void KestrovaViewController::_delayedDismissOfGLPaintingViewController() { hideGLPaintingAnimated(true); }

void KestrovaViewController::hideGLPaintingAnimated(bool /*animated*/)
{
    if (m_filter_preview_vc) {
        // The blend's inputs are made again for the new mask; the switch
        // ends on exactly when a mask was stored, and is saved.
        m_filter_preview_vc->setScaledOrigin(nullptr);
        m_filter_preview_vc->setApplyMask(!_maskExists());
        m_filter_preview_vc->buttonMaskTouch(nullptr);
    }
    leavingGL = true;
    beginGettingPreview();
    m_tool = kToolPreview;
    validateUndoRedoButtons();
    // Without a render (no effect to show) no preview's end closes the painter.
    if (!m_progress) {
        leavingGL = false;
        _finalizeGLDismissing();
    }
}

void KestrovaViewController::_finalizeGLDismissing()
{
    if (m_glPaintingViewController && m_glPaintingViewController->presentingViewController())
        m_glPaintingViewController->dismissViewController(true);
    // The painter moved the waiting view to show it over itself.
    ui::Rect frame = m_waiting_view->frame();
    frame.origin = ui::Point(0, 0);
    m_waiting_view->setFrame(frame);
    m_waiting_view->removeFromSuperview();
    releasePainterLater();
}

void KestrovaViewController::releasePainterLater()
{
    fnd::RunLoop::main().post([painter = std::move(m_glPaintingViewController)] {});
}

void KestrovaViewController::glPaintingViewControllerDidPressDismiss(GLPaintingViewController& painter)
{
    if (painter.presentingViewController())
        painter.dismissViewController(true);
    if (m_glPaintingViewController.get() != &painter)
        return;
    releasePainterLater();
    if (m_tool == kToolPainting)
        returnFromPaintingToPreview();
}

// ---- the painter over the last step

void KestrovaViewController::on_btn_pencil_paint()
{
    showActivityIndicator();
    fnd::RunLoop::main().performAfterDelay(0, weakSelf<KestrovaViewController>(),
                                           [](KestrovaViewController& c) { c.handleGLPaintingLoad(); });
}

void KestrovaViewController::handleGLPaintingLoad()
{
    const int before = m_cur_undo_img > 0 ? m_cur_undo_img - 1 : m_cur_undo_img;
    const gfx::ImageRef imageA = gfx::Image::fromFile(undo_get_image_path(before));
    std::shared_ptr<GLPaintingViewController> painter;
    if (imageA && m_selected_image)
        painter = GLPaintingViewController::create(imageA, m_selected_image);
    hideActivityIndicator();
    if (!painter) {
        ui::AlertView::create("Can't paint a mask",
                              imageA && m_selected_image ? "OpenGL ES is not available on this computer."
                                                         : "There is no picture to paint on.",
                              {}, "OK")
            ->show();
        return;
    }
    m_glPaintingViewController = painter;
    painter->setDelegate(handOffDelegate());
    presentViewController(painter, true);
}

void KestrovaViewController::glPaintingViewControllerDidPressDone(GLPaintingViewController& painter,
                                                                  const gfx::ImageRef& image)
{
    if (image) {
        undo_save_image(image);
        setSelected_image(image);
        m_iv->setImage(m_selected_image, false);
    }
    if (painter.presentingViewController())
        painter.dismissViewController(true);
    if (m_glPaintingViewController.get() == &painter)
        releasePainterLater();
}

std::shared_ptr<KestrovaHandOffDelegate> KestrovaViewController::handOffDelegate()
{
    if (!m_hand_off_delegate)
        m_hand_off_delegate = std::make_shared<KestrovaHandOffDelegate>(*this);
    return m_hand_off_delegate;
}
