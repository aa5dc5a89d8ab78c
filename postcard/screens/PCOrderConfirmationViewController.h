#pragma once

#include "uikit/NavigationBar.h"
#include "uikit/ViewController.h"

#include <memory>

// Shown once the service accepted the postcard; its one button ends the
// client with success.
class PCOrderConfirmationViewController : public ui::ViewController {
public:
    static constexpr const char* kNibName = "Postcard.framework/Resources/PCOrderConfirmationView";

    PCOrderConfirmationViewController() : ui::ViewController(kNibName) {}

    void viewDidLoad() override;
    bool shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const override;
    unsigned supportedInterfaceOrientations() const override;

    void finishButtonTouched();

    ui::NavigationBar* navigationBar() const { return navigationBar_.get(); }
    void setNavigationBar(std::shared_ptr<ui::NavigationBar> bar) { navigationBar_ = std::move(bar); }

private:
    std::shared_ptr<ui::NavigationBar> navigationBar_;
};
