// The options popover of the main screen: opening it, sizing it to the
// screen its navigation shows, and its Done and Cancel.

#include "KestrovaViewController/KestrovaViewController.h"

#include "ImageEditorViewController/FilterPreviewVC.h"
#include "OptionsViewController/OptionsViewController.h"

#include "foundation/RunLoop.h"

void KestrovaViewController::show_options()
{
    dismissPhotoPopover(false);
    m_options_view_controller = std::make_shared<OptionsViewController>();
    m_options_view_controller->setDelegate(weakSelf<OptionsViewControllerDelegate>());
    auto navigation = std::make_shared<ui::NavigationController>(m_options_view_controller);
    navigation->setNavigationBarHidden(true);
    navigation->setDelegate(weakSelf<ui::NavigationControllerDelegate>());
    // The popover points at the button that opened it; that button sits low
    // on the start view, so the popover opens above it.
    const ui::Rect anchor = m_optionsButton->convertRectToView(m_optionsButton->bounds(), view().get());
    presentPopover(std::move(navigation), m_options_view_controller->view()->bounds().size, anchor,
                   ui::PopoverArrowDirectionDown);
}

void KestrovaViewController::navigationControllerDidShowViewController(ui::NavigationController& navigation,
                                                                       ui::ViewController& shown, bool /*animated*/)
{
    if (!m_photoPickerPopover || m_photoPickerPopover->contentViewController().get() != &navigation ||
        !m_options_view_controller)
        return;
    const ui::Size size =
        &shown == m_options_view_controller.get() ? OptionsViewController::kPopoverSize : shown.view()->frame().size;
    m_photoPickerPopover->setLMPopoverContentSize(size, true);
}

void KestrovaViewController::options_view_controller_on_done(OptionsViewController& options)
{
    if (&options != m_options_view_controller.get())
        return;
    m_options_view_controller = nullptr;
    dismissPhotoPopover(true);
    reload_options();
    if (m_tool == kToolPreview)
        renewOpenPreview();
}

// The options change how a preview renders, so an open one renders again.
void KestrovaViewController::renewOpenPreview()
{
    cancelGeneratingPreview();
    exitSelectedPreview();
    PostProcess::global_clean();
    if (m_filter_preview_vc && m_filter_preview_vc->isPresetPreview() && m_selected_preset) {
        showSelectedPresetPreview();
        return;
    }
    fnd::RunLoop::main().performAfterDelay(0, weakSelf<KestrovaViewController>(),
                                           [](KestrovaViewController& c) { c.beginGettingPreview(); });
}

void KestrovaViewController::options_view_controller_on_cancel(OptionsViewController& options)
{
    if (&options != m_options_view_controller.get())
        return;
    m_options_view_controller = nullptr;
    dismissPhotoPopover(true);
}
