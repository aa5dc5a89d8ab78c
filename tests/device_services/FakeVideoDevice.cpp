#include "FakeVideoDevice.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <linux/videodev2.h>
#include <sys/eventfd.h>
#include <sys/mman.h>
#include <unistd.h>

namespace services_test {

namespace {

constexpr size_t kBufferCapacity = 1 << 20;
constexpr uint32_t kMaxBuffers = 4;

int fail(int error)
{
    errno = error;
    return -1;
}

}  // namespace

void FakeVideoDevice::addNode(const std::string& path, Node node)
{
    std::lock_guard lock(mutex_);
    nodes_[path] = NodeState{std::move(node), {}, false};
}

void FakeVideoDevice::pushFrame(const std::string& path, std::vector<uint8_t> bytes)
{
    {
        std::lock_guard lock(mutex_);
        nodes_.at(path).frames.push_back(std::move(bytes));
    }
    signal(path);
}

void FakeVideoDevice::unplug(const std::string& path)
{
    {
        std::lock_guard lock(mutex_);
        nodes_.at(path).unplugged = true;
    }
    signal(path);
}

void FakeVideoDevice::signal(const std::string& path)
{
    std::lock_guard lock(mutex_);
    for (auto& [fd, open] : open_) {
        if (open.path == path)
            eventfd_write(fd, 1);
    }
}

int FakeVideoDevice::openCount() const
{
    std::lock_guard lock(mutex_);
    return int(open_.size());
}

std::vector<std::string> FakeVideoDevice::deviceNodes()
{
    std::lock_guard lock(mutex_);
    std::vector<std::string> paths;
    for (const auto& [path, state] : nodes_) {
        if (!state.unplugged)
            paths.push_back(path);
    }
    return paths;
}

int FakeVideoDevice::open(const std::string& path)
{
    std::lock_guard lock(mutex_);
    auto node = nodes_.find(path);
    if (node == nodes_.end() || node->second.unplugged)
        return fail(ENOENT);
    int fd = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (fd >= 0)
        open_[fd] = Open{path, {}, false};
    return fd;
}

int FakeVideoDevice::close(int fd)
{
    std::lock_guard lock(mutex_);
    if (open_.erase(fd) == 0)
        return fail(EBADF);
    return ::close(fd);
}

int FakeVideoDevice::ioctl(int fd, unsigned long request, void* argument)
{
    std::lock_guard lock(mutex_);
    auto open = open_.find(fd);
    if (open == open_.end())
        return fail(EBADF);
    NodeState& state = nodes_.at(open->second.path);
    if (state.unplugged)
        return fail(ENODEV);
    return answer(fd, open->second, state, request, argument);
}

int FakeVideoDevice::answer(int fd, Open& open, NodeState& state, unsigned long request, void* argument)
{
    const Node& node = state.node;
    switch (request) {
    case VIDIOC_QUERYCAP: {
        auto* cap = static_cast<v4l2_capability*>(argument);
        *cap = {};
        std::strncpy(reinterpret_cast<char*>(cap->card), node.card.c_str(), sizeof cap->card - 1);
        cap->device_caps = node.pixelFormat ? V4L2_CAP_VIDEO_CAPTURE | V4L2_CAP_STREAMING : V4L2_CAP_META_CAPTURE;
        cap->capabilities = cap->device_caps | V4L2_CAP_DEVICE_CAPS;
        return 0;
    }
    case VIDIOC_ENUM_FMT: {
        auto* description = static_cast<v4l2_fmtdesc*>(argument);
        if (description->type != V4L2_BUF_TYPE_VIDEO_CAPTURE || description->index != 0)
            return fail(EINVAL);
        description->pixelformat = node.pixelFormat;
        return 0;
    }
    case VIDIOC_S_FMT:
    case VIDIOC_G_FMT: {
        auto* format = static_cast<v4l2_format*>(argument);
        if (format->type != V4L2_BUF_TYPE_VIDEO_CAPTURE)
            return fail(EINVAL);
        // Like a driver, the fake answers with what it can do, whatever was asked.
        v4l2_pix_format& pix = format->fmt.pix;
        pix.pixelformat = node.pixelFormat;
        pix.width = uint32_t(node.width);
        pix.height = uint32_t(node.height);
        pix.field = V4L2_FIELD_NONE;
        pix.bytesperline = node.pixelFormat == V4L2_PIX_FMT_YUYV ? uint32_t(node.width * 2) : 0;
        pix.sizeimage = uint32_t(kBufferCapacity);
        return 0;
    }
    case VIDIOC_REQBUFS: {
        auto* buffers = static_cast<v4l2_requestbuffers*>(argument);
        if (buffers->memory != V4L2_MEMORY_MMAP)
            return fail(EINVAL);
        if (node.busy)
            return fail(EBUSY);
        buffers->count = std::min(buffers->count, kMaxBuffers);
        open.buffers.assign(buffers->count, Buffer{std::vector<uint8_t>(kBufferCapacity), false, 0});
        return 0;
    }
    case VIDIOC_QUERYBUF:
    case VIDIOC_QBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(argument);
        if (buffer->index >= open.buffers.size())
            return fail(EINVAL);
        buffer->length = uint32_t(kBufferCapacity);
        buffer->m.offset = buffer->index * uint32_t(kBufferCapacity);
        if (request == VIDIOC_QBUF)
            open.buffers[buffer->index].queued = true;
        return 0;
    }
    case VIDIOC_STREAMON: open.streaming = true; return 0;
    case VIDIOC_STREAMOFF: open.streaming = false; return 0;
    case VIDIOC_DQBUF: {
        auto* buffer = static_cast<v4l2_buffer*>(argument);
        auto queued = std::find_if(open.buffers.begin(), open.buffers.end(), [](const Buffer& b) { return b.queued; });
        if (!open.streaming || state.frames.empty() || queued == open.buffers.end()) {
            eventfd_t drained;
            eventfd_read(fd, &drained);  // nothing waits: not readable until the next frame
            return fail(EAGAIN);
        }
        std::vector<uint8_t> frame = std::move(state.frames.front());
        state.frames.erase(state.frames.begin());
        std::memcpy(queued->bytes.data(), frame.data(), std::min(frame.size(), kBufferCapacity));
        queued->queued = false;
        buffer->index = uint32_t(queued - open.buffers.begin());
        buffer->bytesused = uint32_t(std::min(frame.size(), kBufferCapacity));
        return 0;
    }
    default: return fail(ENOTTY);
    }
}

void* FakeVideoDevice::mmap(int fd, size_t length, off_t offset)
{
    std::lock_guard lock(mutex_);
    auto open = open_.find(fd);
    size_t index = size_t(offset) / kBufferCapacity;
    if (open == open_.end() || index >= open->second.buffers.size() || length > kBufferCapacity) {
        errno = EINVAL;
        return MAP_FAILED;
    }
    return open->second.buffers[index].bytes.data();
}

int FakeVideoDevice::munmap(void* /*address*/, size_t /*length*/) { return 0; }

ScopedFakeVideoDevice::ScopedFakeVideoDevice()
    : fake_(std::make_shared<FakeVideoDevice>()), previous_(svc::VideoDeviceIO::setSharedForTesting(fake_))
{
}

ScopedFakeVideoDevice::~ScopedFakeVideoDevice() { svc::VideoDeviceIO::setSharedForTesting(previous_); }

}  // namespace services_test
