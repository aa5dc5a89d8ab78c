#include "KestrovaViewController/KestrovaHandOffDelegate.h"

#include "KestrovaViewController/KestrovaViewController.h"

#include "ImageEditorViewController/FilterPreviewVC.h"

void KestrovaHandOffDelegate::imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& chooser)
{
    controller_.imageServiceSelectViewControllerDidCancel(chooser);
}

void KestrovaHandOffDelegate::imageServiceSelectViewControllerDidKeepImage(const gfx::ImageRef& image)
{
    controller_.imageServiceSelectViewControllerDidKeepImage(image);
}

void KestrovaHandOffDelegate::image_service_select_view_controller(ImageServiceSelectViewController& chooser,
                                                                   const gfx::ImageRef& image)
{
    controller_.image_service_select_view_controller(chooser, image);
}

void KestrovaHandOffDelegate::mailComposeController(svc::MailComposeViewController& composer,
                                                    svc::MailComposeResult result,
                                                    const std::optional<fnd::Error>& error)
{
    controller_.mailComposeController(composer, result, error);
}

void KestrovaHandOffDelegate::glPaintingViewControllerDidPressFX(GLPaintingViewController& painter)
{
    controller_.glPaintingViewControllerDidPressFX(painter);
}

void KestrovaHandOffDelegate::glPaintingViewControllerDidPressDismiss(GLPaintingViewController& painter)
{
    controller_.glPaintingViewControllerDidPressDismiss(painter);
}

void KestrovaHandOffDelegate::glPaintingViewControllerDidPressDone(GLPaintingViewController& painter,
                                                                   const gfx::ImageRef& image)
{
    controller_.glPaintingViewControllerDidPressDone(painter, image);
}

ui::ViewRef KestrovaHandOffDelegate::waiting_view() { return controller_.waiting_view(); }

std::shared_ptr<MaskReverseReceiver> KestrovaHandOffDelegate::m_filter_preview_vc()
{
    return controller_.filter_preview_vc();
}
