#include "postcard/screens/PCOrderConfirmationViewController.h"

#include "postcard/screens/PCPostcardController.h"
#include "postcard/views/PCViewUtilities.h"

#include "foundation/NotificationCenter.h"

void PCOrderConfirmationViewController::viewDidLoad()
{
    ui::ViewController::viewDidLoad();
    PCViewUtilities::setNavigationLabelForViewController(*this, "Confirmation");
    navigationBar_->setItems({navigationItem().shared_from_this()}, false);
}

bool PCOrderConfirmationViewController::shouldAutorotateToInterfaceOrientation(
    ui::InterfaceOrientation orientation) const
{
    return orientation == ui::InterfaceOrientation::Portrait;
}

unsigned PCOrderConfirmationViewController::supportedInterfaceOrientations() const
{
    return ui::InterfaceOrientationMaskPortrait;
}

// The client's entry controller hears this and reports the finished order to its host.
void PCOrderConfirmationViewController::finishButtonTouched()
{
    fnd::NotificationCenter::defaultCenter().post(std::string(PCOrderDidProcessNotification));
}
