#pragma once

#include <cstddef>
#include <memory>
#include <string>
#include <sys/types.h>
#include <vector>

namespace svc {

// The system calls a video capture device is driven with. The camera code
// makes every device call through this, never directly, so that a test can
// put a device of its own (in the same process) where the kernel's would be.
// Calls answer as the system calls do: -1 (or MAP_FAILED) with errno set.
class VideoDeviceIO {
public:
    virtual ~VideoDeviceIO() = default;

    // The device nodes that may be capture devices, sorted by name.
    virtual std::vector<std::string> deviceNodes() = 0;
    // Opens a node for reading and writing, non-blocking and close-on-exec.
    virtual int open(const std::string& path) = 0;
    virtual int close(int fd) = 0;
    // An interrupted call is repeated, so EINTR never reaches the caller.
    virtual int ioctl(int fd, unsigned long request, void* argument) = 0;
    // A shared, readable mapping of one of the device's buffers.
    virtual void* mmap(int fd, size_t length, off_t offset) = 0;
    virtual int munmap(void* address, size_t length) = 0;

    // The kernel's devices, unless a test has put others in place.
    static std::shared_ptr<VideoDeviceIO> shared();
    // Puts `io` in place (null: the kernel's again) and returns what was there.
    static std::shared_ptr<VideoDeviceIO> setSharedForTesting(std::shared_ptr<VideoDeviceIO> io);
};

}  // namespace svc
