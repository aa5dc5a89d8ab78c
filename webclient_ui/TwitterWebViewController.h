#pragma once

#include "uikit/ViewController.h"

#include <memory>

// The page of the sign-in's navigation stack that holds the web view with
// Twitter's authorisation page. It turns as the controller managing it does.
class TwitterWebViewController : public ui::ViewController {
public:
    // The popup that made it. Held weakly: the popup owns this controller.
    std::shared_ptr<ui::ViewController> managingVc() const { return managingVc_.lock(); }
    void setManagingVc(std::weak_ptr<ui::ViewController> controller) { managingVc_ = std::move(controller); }

    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;

private:
    std::weak_ptr<ui::ViewController> managingVc_;
};
