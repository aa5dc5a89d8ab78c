#pragma once

#include "services/CaptureDevice.h"
#include "services/ImagePickerControllerDelegate.h"

#include "graphics/Bitmap.h"

#include "foundation/Date.h"

namespace svc {

// The reply for a photo taken with the webcam: the frame upright, no
// reference URL, and the metadata a camera writes: "Orientation" 1 at the
// top and in "{TIFF}" with the time and the device's card name as make and
// model (a webcam names no maker apart), and "{Exif}" with the time and the
// pixel size.
ImagePickerInfo cameraShotInfo(const gfx::BitmapRef& frame, const CaptureDevice& device, fnd::Date takenAt);

}  // namespace svc
