#pragma once

#include "postcard/views/PCModalView.h"

#include "uikit/ViewController.h"

#include <memory>

// One framed-card presentation: who asked, what it shows and the view that
// carries it, with the card presented on top of it (if any) and the one below.
class PCModalViewControllerPair : public std::enable_shared_from_this<PCModalViewControllerPair> {
public:
    std::shared_ptr<ui::ViewController> owner;
    std::shared_ptr<ui::ViewController> presentedViewController;
    std::shared_ptr<PCModalView> modalView;
    std::shared_ptr<PCModalViewControllerPair> childViewControllerPair;
    // The pair below owns this one through its child link.
    std::weak_ptr<PCModalViewControllerPair> parentViewControllerPair;

    // This pair when it shows `controller` (directly, or as the visible
    // screen of the navigation controller it shows), else the answer of the
    // pairs above it, else null.
    PCModalViewControllerPair* pairWithPresentedViewController(const ui::ViewController* controller);
    // This pair when `controller` asked for it (directly, or as a navigation
    // controller whose visible screen asked), else the answer of the pairs
    // above it, else null.
    PCModalViewControllerPair* pairWithOwner(const ui::ViewController* controller);
    // The pairs above first, then this card; its controller hears the
    // rotation with no duration.
    void updateForOrientation(ui::InterfaceOrientation orientation);

    // Whether the card counts among the visible ones, and whether its
    // dismissal began: a card dismissed while it slides in is never counted.
    bool counted = false;
    bool dismissalBegun = false;
};
