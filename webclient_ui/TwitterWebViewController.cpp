#include "webclient_ui/TwitterWebViewController.h"

bool TwitterWebViewController::shouldAutorotateToInterfaceOrientation(ui::InterfaceOrientation orientation) const
{
    auto managing = managingVc();
    return managing ? managing->shouldAutorotateToInterfaceOrientation(orientation)
                    : ui::ViewController::shouldAutorotateToInterfaceOrientation(orientation);
}
