// The like panel over the main screen, and the answers the main screen still
// gives an earlier Documents screen.

#include "KestrovaViewController/KestrovaViewController.h"

void KestrovaViewController::likeButtonClick()
{
    if (m_likeViewController)
        m_likeViewController->view()->removeFromSuperview();
    m_likeViewController = std::make_shared<LikeViewController>();
    m_likeViewController->setDelegate(weakSelf<LikeViewControllerDelegate>());
    // The panel slides itself in as its view loads.
    view()->addSubview(m_likeViewController->view());
}

void KestrovaViewController::likeViewControllerDidFinish(LikeViewController& panel)
{
    if (&panel != m_likeViewController.get())
        return;
    m_likeViewController->view()->removeFromSuperview();
    m_likeViewController = nullptr;
}

void KestrovaViewController::startProgressForController(DocumentsViewController& controller)
{
    controller.view()->addSubview(m_waiting_view);
}

void KestrovaViewController::chooseImage(const gfx::ImageRef& image, DocumentsViewController& /*controller*/)
{
    loadImage(image, true);
}

void KestrovaViewController::documentsViewControllerDidFinish(DocumentsViewController& /*controller*/)
{
    dismissModalViewControllerAnimated(true);
}
