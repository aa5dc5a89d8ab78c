#pragma once

#include "GLPaintingViewController/GLPaintingViewControllerDelegate.h"
#include "ImageServiceSelectViewController/ImageServiceSelectViewController.h"

#include "services/MailComposeViewController.h"
#include "services/PrintInteractionController.h"

class KestrovaViewController;

// The main screen as the screens it hands the picture to see it: the
// chooser, the mail composer, the print panel and the mask painter. Each
// answer goes to the controller's member of the same name. Held apart from
// the controller because the painter asks for `m_filter_preview_vc`, which is
// also the name of the controller's own field.
class KestrovaHandOffDelegate : public ImageServiceSelectViewControllerDelegate,
                                public svc::MailComposeViewControllerDelegate,
                                public svc::PrintInteractionControllerDelegate,
                                public GLPaintingViewControllerDelegate {
public:
    // The controller owns this object, so it outlives every call into it;
    // the screens hold it weakly and find nothing once the controller is gone.
    explicit KestrovaHandOffDelegate(KestrovaViewController& controller) : controller_(controller) {}

    void imageServiceSelectViewControllerDidCancel(ImageServiceSelectViewController& chooser) override;
    void imageServiceSelectViewControllerDidKeepImage(const gfx::ImageRef& image) override;
    void image_service_select_view_controller(ImageServiceSelectViewController& chooser,
                                              const gfx::ImageRef& image) override;
    void mailComposeController(svc::MailComposeViewController& composer, svc::MailComposeResult result,
                               const std::optional<fnd::Error>& error) override;
    void glPaintingViewControllerDidPressFX(GLPaintingViewController& painter) override;
    void glPaintingViewControllerDidPressDismiss(GLPaintingViewController& painter) override;
    void glPaintingViewControllerDidPressDone(GLPaintingViewController& painter, const gfx::ImageRef& image) override;
    ui::ViewRef waiting_view() override;
    std::shared_ptr<MaskReverseReceiver> m_filter_preview_vc() override;

private:
    KestrovaViewController& controller_;
};
