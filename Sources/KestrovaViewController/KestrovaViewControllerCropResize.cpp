// The resize mode: the working image stretched to the size typed on the
// resize keypad, one undo step, the mode staying on for the next size.

#include "KestrovaViewController/KestrovaViewController.h"

#include "GLPaintingViewController/Utils/ServiceUtils.h"
#include "NumericKeyboard/VTNumericKeyboardWithControlsViewController.h"

#include "PostProcess/PostProcess.h"

void KestrovaViewController::changeResolutionImageClick()
{
    m_iv->setImage(m_selected_image, false);
    closeToolsPicker();
    setTool(kToolResize);
    validateCrosshair(nullptr);
}

void KestrovaViewController::applyResizeImage()
{
    _removeDrawingMask();
    // The engine's buffers are emptied: no worker may still be in them.
    cancelGeneratingPreview();
    PostProcess::global_clean();
    // Only the keypad's lock keeps the proportions: the size is taken as typed.
    const ui::Size typed = m_keyboardResizeController ? m_keyboardResizeController->getSizeInFields() : ui::Size{};
    gfx::ImageRef resized = ServiceUtils::imageScaled(m_selected_image, typed.width, typed.height);
    if (!resized) {
        showGeometryFailure();
        hideWaiting();
        return;
    }
    m_iv->setImage(resized);
    installGeometryResult(resized);
    m_keyboardResizeController->setCurrentResolutionToControls();
    hideWaiting();
}
