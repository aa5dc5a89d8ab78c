// The like panel over the main screen: the start screen's Recommend button
// lays it over the screen, and it goes once it says it has finished.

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
