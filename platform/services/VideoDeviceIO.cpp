#include "services/VideoDeviceIO.h"

#include <algorithm>
#include <cerrno>
#include <dirent.h>
#include <fcntl.h>
#include <mutex>
#include <sys/ioctl.h>
#include <sys/mman.h>
#include <unistd.h>

namespace svc {

namespace {

class KernelVideoDeviceIO final : public VideoDeviceIO {
public:
    std::vector<std::string> deviceNodes() override
    {
        std::vector<std::string> nodes;
        DIR* dev = opendir("/dev");
        if (!dev)
            return nodes;
        while (const dirent* entry = readdir(dev)) {
            std::string name = entry->d_name;
            if (name.rfind("video", 0) == 0 && name.size() > 5 &&
                std::all_of(name.begin() + 5, name.end(), [](char c) { return c >= '0' && c <= '9'; }))
                nodes.push_back("/dev/" + name);
        }
        closedir(dev);
        // "video10" after "video9": by number, not by text.
        std::sort(nodes.begin(), nodes.end(), [](const std::string& a, const std::string& b) {
            return a.size() != b.size() ? a.size() < b.size() : a < b;
        });
        return nodes;
    }

    int open(const std::string& path) override { return ::open(path.c_str(), O_RDWR | O_NONBLOCK | O_CLOEXEC); }

    int close(int fd) override { return ::close(fd); }

    int ioctl(int fd, unsigned long request, void* argument) override
    {
        int result;
        do {
            result = ::ioctl(fd, request, argument);
        } while (result == -1 && errno == EINTR);
        return result;
    }

    void* mmap(int fd, size_t length, off_t offset) override
    {
        return ::mmap(nullptr, length, PROT_READ | PROT_WRITE, MAP_SHARED, fd, offset);
    }

    int munmap(void* address, size_t length) override { return ::munmap(address, length); }
};

std::mutex sharedMutex;
std::shared_ptr<VideoDeviceIO> sharedIO;

}  // namespace

std::shared_ptr<VideoDeviceIO> VideoDeviceIO::shared()
{
    std::lock_guard lock(sharedMutex);
    if (!sharedIO)
        sharedIO = std::make_shared<KernelVideoDeviceIO>();
    return sharedIO;
}

std::shared_ptr<VideoDeviceIO> VideoDeviceIO::setSharedForTesting(std::shared_ptr<VideoDeviceIO> io)
{
    std::lock_guard lock(sharedMutex);
    std::shared_ptr<VideoDeviceIO> previous = std::move(sharedIO);
    sharedIO = std::move(io);
    return previous;
}

}  // namespace svc
