#pragma once

#include "services/VideoDeviceIO.h"

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace services_test {

// Capture devices living in the test process, driven as the kernel's are:
// open gives an eventfd that becomes readable when a frame is waiting (or
// the device has gone), and the V4L2 requests the camera makes are answered
// from the fixture's frames. CI has no video device and cannot load a
// virtual one, so the camera is tested against this.
class FakeVideoDevice final : public svc::VideoDeviceIO {
public:
    struct Node {
        std::string card = "Fake Webcam";
        uint32_t pixelFormat = 0;  // V4L2_PIX_FMT_MJPEG or _YUYV; 0 for a node that is no capture device
        int width = 64;
        int height = 48;
        bool busy = false;  // another program streams from it
    };

    void addNode(const std::string& path, Node node);
    // The next frame of the node: woken readers find it on their next dequeue.
    void pushFrame(const std::string& path, std::vector<uint8_t> bytes);
    // The device is unplugged: every request on an open descriptor fails with ENODEV.
    void unplug(const std::string& path);
    // How many descriptors are open now (the camera must close what it opens).
    int openCount() const;

    std::vector<std::string> deviceNodes() override;
    int open(const std::string& path) override;
    int close(int fd) override;
    int ioctl(int fd, unsigned long request, void* argument) override;
    void* mmap(int fd, size_t length, off_t offset) override;
    int munmap(void* address, size_t length) override;

private:
    struct Buffer {
        std::vector<uint8_t> bytes;
        bool queued = false;
        uint32_t used = 0;
    };
    struct Open {
        std::string path;
        std::vector<Buffer> buffers;
        bool streaming = false;
    };
    struct NodeState {
        Node node;
        std::vector<std::vector<uint8_t>> frames;
        bool unplugged = false;
    };
    int answer(int fd, Open& open, NodeState& state, unsigned long request, void* argument);
    void signal(const std::string& path);

    mutable std::mutex mutex_;
    std::map<std::string, NodeState> nodes_;
    std::map<int, Open> open_;
};

// Puts a fake in place for one scope.
class ScopedFakeVideoDevice {
public:
    ScopedFakeVideoDevice();
    ~ScopedFakeVideoDevice();
    FakeVideoDevice& operator*() { return *fake_; }
    FakeVideoDevice* operator->() { return fake_.get(); }

private:
    std::shared_ptr<FakeVideoDevice> fake_;
    std::shared_ptr<svc::VideoDeviceIO> previous_;
};

}  // namespace services_test
