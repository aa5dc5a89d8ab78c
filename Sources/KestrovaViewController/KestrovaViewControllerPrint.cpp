// Printing the working image from the print button.

#include "KestrovaViewController/KestrovaHandOffDelegate.h"
#include "KestrovaViewController/KestrovaViewController.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

#include "ShareManager/ImagePrinting.h"

#include "services/ClassLookup.h"
#include "services/PrintInteractionController.h"

namespace {

// Where the print panel points: the print button of the top toolbar.
const ui::Rect kPrintPanelAnchor(692, 54, 0, 0);

}  // namespace

void KestrovaViewController::btnPrintTouch()
{
    if (!svc::classExists("UIPrintInteractionController") || !svc::classExists("UIPrintInfo")) {
        ui::AlertView::create("", "Printing is not available on this system.", {}, "OK")->show();
        return;
    }
    const std::shared_ptr<svc::PrintInteractionController> printer =
        svc::PrintInteractionController::sharedPrintController();
    if (!printer)
        return;
    if (applyOpenPreviewFirst(&KestrovaViewController::btnPrintTouch))
        return;
    printer->setDelegate(handOffDelegate());
    prepareImagePrint(*printer, m_selected_image);
    printer->presentFromRect(
        kPrintPanelAnchor, view().get(), true,
        [](svc::PrintInteractionController& controller, bool completed, const std::optional<fnd::Error>& error) {
            reportPrintOutcome(controller, completed, error);
        });
}

bool KestrovaViewController::applyOpenPreviewFirst(void (KestrovaViewController::*then)())
{
    if (m_tool != kToolPreview || !m_filter_preview_vc)
        return false;
    // Every run starts behind a new progress overlay. An Apply that starts
    // none (an alert, nothing to render) arms nothing: the continuation would
    // otherwise wait for, and follow, some later unrelated apply.
    const std::shared_ptr<ui::View> overlayBefore = m_progress_alert;
    m_filter_preview_vc->on_btn_apply_filter();
    if (m_progress_alert != overlayBefore)
        m_close_tool_continue_selector = then;
    return true;
}
