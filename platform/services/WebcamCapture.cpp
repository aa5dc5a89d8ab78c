#include "services/WebcamCapture.h"

#include "services/VideoFrame.h"

#include "foundation/Log.h"

#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>
#include <optional>
#include <sys/mman.h>

namespace svc {

namespace {

constexpr uint32_t kBufferCount = 4;
// What is asked for; the driver answers with the nearest size it has.
constexpr uint32_t kPreferredWidth = 1280;
constexpr uint32_t kPreferredHeight = 720;

fnd::Error cameraError(int64_t code, const std::string& description)
{
    return fnd::Error::make(std::string(WebcamCapture::kErrorDomain), code, description);
}

// A failed device call as the error the user sees.
fnd::Error deviceCallError(int error, const CaptureDevice& device, const char* call)
{
    std::string what = device.path + " (" + device.cardName + "): " + call + ": " + std::strerror(error);
    if (error == EBUSY)
        return cameraError(WebcamCapture::BusyError, "The camera is in use by another program. " + what);
    if (error == ENODEV || error == ENOENT || error == EIO || error == ENXIO)
        return cameraError(WebcamCapture::DisconnectedError, "The camera is no longer connected. " + what);
    return cameraError(WebcamCapture::DisconnectedError, "The camera stopped working. " + what);
}

// A capture buffer of memory-mapped frames, as every buffer request names it.
v4l2_buffer mappedCaptureBuffer(uint32_t index = 0)
{
    v4l2_buffer buffer{};
    buffer.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    buffer.memory = V4L2_MEMORY_MMAP;
    buffer.index = index;
    return buffer;
}

bool offersFormat(VideoDeviceIO& io, int fd, uint32_t pixelFormat)
{
    for (uint32_t index = 0;; ++index) {
        v4l2_fmtdesc description{};
        description.index = index;
        description.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        if (io.ioctl(fd, VIDIOC_ENUM_FMT, &description) != 0)
            return false;
        if (description.pixelformat == pixelFormat)
            return true;
    }
}

}  // namespace

fnd::Result<std::unique_ptr<WebcamCapture>> WebcamCapture::start(std::shared_ptr<VideoDeviceIO> io,
                                                                 CaptureDevice device, FrameHandler onFrame,
                                                                 ErrorHandler onError)
{
    int fd = io->open(device.path);
    if (fd < 0)
        return deviceCallError(errno, device, "open");
    std::unique_ptr<WebcamCapture> capture(new WebcamCapture(std::move(io), std::move(device), fd));
    if (auto started = capture->negotiateAndStream(); !started)
        return started.error();  // the destructor gives back what was taken
    capture->onFrame_ = std::move(onFrame);
    capture->onError_ = std::move(onError);
    WebcamCapture* self = capture.get();  // the source is removed in the destructor, so it never outlives this
    capture->source_ = fnd::RunLoop::main().addSource(
        fd, fnd::kFdRead, [self](int, unsigned) { self->readFrames(); }, fnd::kCommonRunLoopModes);
    return capture;
}

WebcamCapture::WebcamCapture(std::shared_ptr<VideoDeviceIO> io, CaptureDevice device, int fd)
    : io_(std::move(io)), device_(std::move(device)), fd_(fd)
{
}

WebcamCapture::~WebcamCapture() { release(); }

fnd::Result<void> WebcamCapture::negotiateAndStream()
{
    std::optional<uint32_t> format;
    for (uint32_t candidate : {V4L2_PIX_FMT_MJPEG, V4L2_PIX_FMT_YUYV}) {
        if (offersFormat(*io_, fd_, candidate)) {
            format = candidate;
            break;
        }
    }
    if (!format)
        return cameraError(UnsupportedError,
                           "The camera " + device_.cardName + " offers neither MJPEG nor YUYV frames.");

    v4l2_format wanted{};
    wanted.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    wanted.fmt.pix.pixelformat = *format;
    wanted.fmt.pix.width = kPreferredWidth;
    wanted.fmt.pix.height = kPreferredHeight;
    wanted.fmt.pix.field = V4L2_FIELD_NONE;
    if (io_->ioctl(fd_, VIDIOC_S_FMT, &wanted) != 0)
        return deviceCallError(errno, device_, "VIDIOC_S_FMT");
    if (wanted.fmt.pix.pixelformat != *format)
        return cameraError(UnsupportedError, "The camera " + device_.cardName + " changed the frame format.");
    pixelFormat_ = wanted.fmt.pix.pixelformat;
    width_ = int(wanted.fmt.pix.width);
    height_ = int(wanted.fmt.pix.height);
    bytesPerLine_ = wanted.fmt.pix.bytesperline ? wanted.fmt.pix.bytesperline : size_t(width_) * 2;

    v4l2_requestbuffers request{};
    request.count = kBufferCount;
    request.type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    request.memory = V4L2_MEMORY_MMAP;
    if (io_->ioctl(fd_, VIDIOC_REQBUFS, &request) != 0)
        return deviceCallError(errno, device_, "VIDIOC_REQBUFS");
    for (uint32_t index = 0; index < request.count; ++index) {
        v4l2_buffer buffer = mappedCaptureBuffer(index);
        if (io_->ioctl(fd_, VIDIOC_QUERYBUF, &buffer) != 0)
            return deviceCallError(errno, device_, "VIDIOC_QUERYBUF");
        void* address = io_->mmap(fd_, buffer.length, off_t(buffer.m.offset));
        if (address == MAP_FAILED)
            return deviceCallError(errno, device_, "mmap");
        buffers_.push_back({address, buffer.length});
        if (io_->ioctl(fd_, VIDIOC_QBUF, &buffer) != 0)
            return deviceCallError(errno, device_, "VIDIOC_QBUF");
    }
    if (buffers_.empty())
        return cameraError(UnsupportedError, "The camera " + device_.cardName + " gave no frame buffers.");
    v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
    if (io_->ioctl(fd_, VIDIOC_STREAMON, &type) != 0)
        return deviceCallError(errno, device_, "VIDIOC_STREAMON");
    streaming_ = true;
    return {};
}

void WebcamCapture::readFrames()
{
    // Everything waiting is taken; only the newest frame is shown.
    gfx::BitmapRef newest;
    for (;;) {
        v4l2_buffer buffer = mappedCaptureBuffer();
        if (io_->ioctl(fd_, VIDIOC_DQBUF, &buffer) != 0) {
            if (errno == EAGAIN)
                break;
            fail(deviceCallError(errno, device_, "VIDIOC_DQBUF"));
            return;
        }
        if (buffer.index < buffers_.size() && !(buffer.flags & V4L2_BUF_FLAG_ERROR)) {
            const MappedBuffer& mapped = buffers_[buffer.index];
            std::span<const uint8_t> bytes(static_cast<const uint8_t*>(mapped.address),
                                           std::min<size_t>(buffer.bytesused, mapped.length));
            fnd::Result<gfx::BitmapRef> frame = decodeVideoFrame(pixelFormat_, bytes, width_, height_, bytesPerLine_);
            if (frame)
                newest = *frame;
            else  // a damaged frame now and then is normal for a webcam; the next one will do
                fnd::log("camera: frame skipped: " + frame.error().localizedDescription());
        }
        if (io_->ioctl(fd_, VIDIOC_QBUF, &buffer) != 0) {
            fail(deviceCallError(errno, device_, "VIDIOC_QBUF"));
            return;
        }
    }
    if (newest && onFrame_)
        onFrame_(std::move(newest));
}

void WebcamCapture::fail(const fnd::Error& error)
{
    release();
    if (ErrorHandler onError = std::move(onError_))
        onError(error);
}

void WebcamCapture::release()
{
    if (source_) {
        fnd::RunLoop::main().removeSource(source_);
        source_ = 0;
    }
    if (streaming_) {
        v4l2_buf_type type = V4L2_BUF_TYPE_VIDEO_CAPTURE;
        io_->ioctl(fd_, VIDIOC_STREAMOFF, &type);
        streaming_ = false;
    }
    for (const MappedBuffer& buffer : buffers_)
        io_->munmap(buffer.address, buffer.length);
    buffers_.clear();
    if (fd_ >= 0) {
        io_->close(fd_);
        fd_ = -1;
    }
    onFrame_ = nullptr;
}

}  // namespace svc
