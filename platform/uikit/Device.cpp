#include "uikit/Device.h"

#include "foundation/NotificationCenter.h"

namespace ui {

Device& Device::currentDevice()
{
    static Device device;
    return device;
}

void Device::setOrientation(DeviceOrientation o)
{
    if (o == orientation_)
        return;
    orientation_ = o;
    if (generating_ > 0)
        fnd::NotificationCenter::defaultCenter().post(std::string(kDeviceOrientationDidChangeNotification), this);
}

}  // namespace ui
