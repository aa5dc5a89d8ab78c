#include "postcard/views/PCModalViewControllerPair.h"

#include "uikit/NavigationController.h"

namespace {

const ui::ViewController* visibleScreenOf(const ui::ViewController* controller)
{
    const auto* navigation = dynamic_cast<const ui::NavigationController*>(controller);
    return navigation ? navigation->visibleViewController() : nullptr;
}

}  // namespace

PCModalViewControllerPair*
PCModalViewControllerPair::pairWithPresentedViewController(const ui::ViewController* controller)
{
    if (!controller)
        return nullptr;
    if (presentedViewController.get() == controller || visibleScreenOf(presentedViewController.get()) == controller)
        return this;
    return childViewControllerPair ? childViewControllerPair->pairWithPresentedViewController(controller) : nullptr;
}

PCModalViewControllerPair* PCModalViewControllerPair::pairWithOwner(const ui::ViewController* controller)
{
    if (!controller)
        return nullptr;
    if (owner.get() == controller || (owner && visibleScreenOf(controller) == owner.get()))
        return this;
    return childViewControllerPair ? childViewControllerPair->pairWithOwner(controller) : nullptr;
}

void PCModalViewControllerPair::updateForOrientation(ui::InterfaceOrientation orientation)
{
    if (childViewControllerPair)
        childViewControllerPair->updateForOrientation(orientation);
    if (modalView)
        modalView->updateForOrientation(orientation);
    if (presentedViewController)
        presentedViewController->willRotateToInterfaceOrientation(orientation, 0);
}
