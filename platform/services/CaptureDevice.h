#pragma once

#include "services/VideoDeviceIO.h"

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace svc {

// A video capture device: a V4L2 node that reports video capture with
// streaming, and the card name the driver gives it ("HD Webcam C270").
struct CaptureDevice {
    std::string path;
    std::string cardName;
};

// The setting that picks one device by its node path ("/dev/video2").
inline constexpr std::string_view kCameraDeviceSettingKey = "camera_device";

// The capture devices present now. A node that cannot be opened (busy,
// no permission) or that is not a capture device (a metadata node of the
// same webcam, a codec) is left out.
std::vector<CaptureDevice> captureDevices(VideoDeviceIO& io);

// The device the camera uses: the one the setting names, else the first
// found; nothing when there is none (or the named one is not a capture
// device now, which is logged).
std::optional<CaptureDevice> preferredCaptureDevice(VideoDeviceIO& io);

}  // namespace svc
