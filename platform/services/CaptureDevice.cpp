#include "services/CaptureDevice.h"

#include "foundation/Log.h"
#include "foundation/Settings.h"

#include <cstring>
#include <linux/videodev2.h>

namespace svc {

namespace {

std::optional<CaptureDevice> queryCaptureDevice(VideoDeviceIO& io, const std::string& path)
{
    int fd = io.open(path);
    if (fd < 0)
        return std::nullopt;
    v4l2_capability capability{};
    bool answered = io.ioctl(fd, VIDIOC_QUERYCAP, &capability) == 0;
    io.close(fd);
    if (!answered)
        return std::nullopt;
    // device_caps describes this node; capabilities the whole physical device.
    uint32_t caps = (capability.capabilities & V4L2_CAP_DEVICE_CAPS) ? capability.device_caps : capability.capabilities;
    if (!(caps & V4L2_CAP_VIDEO_CAPTURE) || !(caps & V4L2_CAP_STREAMING))
        return std::nullopt;
    const char* card = reinterpret_cast<const char*>(capability.card);
    return CaptureDevice{path, std::string(card, strnlen(card, sizeof capability.card))};
}

}  // namespace

std::vector<CaptureDevice> captureDevices(VideoDeviceIO& io)
{
    std::vector<CaptureDevice> devices;
    for (const std::string& node : io.deviceNodes()) {
        if (auto device = queryCaptureDevice(io, node))
            devices.push_back(std::move(*device));
    }
    return devices;
}

std::optional<CaptureDevice> preferredCaptureDevice(VideoDeviceIO& io)
{
    std::string chosen = fnd::Settings::shared().path(kCameraDeviceSettingKey);
    if (chosen.empty()) {
        std::vector<CaptureDevice> devices = captureDevices(io);
        return devices.empty() ? std::nullopt : std::optional(devices.front());
    }
    auto device = queryCaptureDevice(io, chosen);
    if (!device)
        fnd::log("camera: the device of setting camera_device is not a video capture device now");
    return device;
}

}  // namespace svc
