#pragma once

#include "services/CaptureDevice.h"
#include "services/VideoDeviceIO.h"

#include "graphics/Bitmap.h"

#include "foundation/Error.h"
#include "foundation/RunLoop.h"

#include <functional>
#include <memory>
#include <string_view>
#include <vector>

namespace svc {

// Streaming from a webcam (V4L2) on the main run loop: the device is opened
// non-blocking, asked for MJPEG (or else YUYV) frames into memory-mapped
// buffers, and watched as a run-loop source; each time frames are ready the
// newest one is decoded and handed on, and the buffers go back to the device.
// A device that goes away or fails mid-stream is reported once, and the
// stream stops. Every device call goes through a VideoDeviceIO.
class WebcamCapture {
public:
    static constexpr std::string_view kErrorDomain = "KestrovaCameraErrorDomain";
    enum ErrorCode : int64_t {
        NoDeviceError = 1,      // no capture device is present
        BusyError = 2,          // another program is using it
        DisconnectedError = 3,  // it went away (unplugged) or stopped answering
        UnsupportedError = 4,   // it offers no format this code reads
    };

    using FrameHandler = std::function<void(gfx::BitmapRef frame)>;
    using ErrorHandler = std::function<void(const fnd::Error& error)>;

    // Starts streaming; the handlers run on the main thread, never inside this call.
    static fnd::Result<std::unique_ptr<WebcamCapture>> start(std::shared_ptr<VideoDeviceIO> io, CaptureDevice device,
                                                             FrameHandler onFrame, ErrorHandler onError);
    // Stops streaming and gives the device back; no handler runs afterwards.
    ~WebcamCapture();
    WebcamCapture(const WebcamCapture&) = delete;
    WebcamCapture& operator=(const WebcamCapture&) = delete;

    const CaptureDevice& device() const { return device_; }

private:
    struct MappedBuffer {
        void* address;
        size_t length;
    };

    WebcamCapture(std::shared_ptr<VideoDeviceIO> io, CaptureDevice device, int fd);
    fnd::Result<void> negotiateAndStream();
    void readFrames();
    void fail(const fnd::Error& error);
    void release();

    std::shared_ptr<VideoDeviceIO> io_;
    CaptureDevice device_;
    int fd_;
    uint32_t pixelFormat_ = 0;
    int width_ = 0;
    int height_ = 0;
    size_t bytesPerLine_ = 0;
    std::vector<MappedBuffer> buffers_;
    bool streaming_ = false;
    fnd::RunLoop::SourceId source_ = 0;
    FrameHandler onFrame_;
    ErrorHandler onError_;
};

}  // namespace svc
