// The phone layout: the keyboard's room under the form, and the sheet turned
// with the device. Observed only on a phone, which this platform never is.
#include "webclient_ui/WCAuthenticationDialog.h"

#include "uikit/Device.h"
#include "uikit/Keyboard.h"
#include "uikit/Screen.h"

#include <numbers>

void WCAuthenticationDialog::keyboardWillShow(const fnd::Notification& notification)
{
    if (!tableView_)
        return;
    const ui::Float height =
        ui::Keyboard::frameFromUserInfo(notification.userInfo(), ui::kKeyboardFrameEndUserInfoKey).height();
    ui::EdgeInsets content = tableView_->contentInset();
    content.bottom = height;
    tableView_->setContentInset(content);
    ui::EdgeInsets indicators = tableView_->scrollIndicatorInsets();
    indicators.bottom = height;
    tableView_->setScrollIndicatorInsets(indicators);
}

// The sheet follows the device (this platform has no status bar of its own
// to ask): upside down a half turn, landscape a quarter turn either way,
// sized to the application frame turned with it. A device turned left shows
// the interface turned right, and the other way round.
void WCAuthenticationDialog::orientationChanged()
{
    showTitle();
    const auto orientation = ui::Device::currentDevice().orientation();
    ui::Float angle = 0;
    if (orientation == ui::DeviceOrientation::PortraitUpsideDown)
        angle = std::numbers::pi_v<ui::Float>;
    else if (orientation == ui::DeviceOrientation::LandscapeLeft)
        angle = std::numbers::pi_v<ui::Float> / 2;
    else if (orientation == ui::DeviceOrientation::LandscapeRight)
        angle = -std::numbers::pi_v<ui::Float> / 2;
    ui::Rect frame = ui::Screen::mainScreen().applicationFrame();
    if (ui::isLandscape(orientation))
        frame = ui::Rect(frame.minX(), frame.minY(), frame.height(), frame.width());
    std::weak_ptr<WCAuthenticationDialog> weak = sharedAs<WCAuthenticationDialog>();
    ui::View::animate(0.3, [weak, angle, frame] {
        if (auto self = weak.lock()) {
            self->view()->setTransform(ui::AffineTransform::makeRotation(angle));
            self->view()->setBounds(ui::Rect(0, 0, frame.width(), frame.height()));
        }
    });
}
