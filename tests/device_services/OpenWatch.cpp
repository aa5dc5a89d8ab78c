#include "OpenWatch.h"

#include <sys/inotify.h>
#include <unistd.h>

namespace services_test {

OpenWatch::OpenWatch(const std::string& path) : fd_(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
{
    if (fd_ >= 0)
        watch_ = inotify_add_watch(fd_, path.c_str(), IN_OPEN);
}

OpenWatch::~OpenWatch()
{
    if (fd_ >= 0)
        close(fd_);
}

bool OpenWatch::wasOpened()
{
    alignas(inotify_event) char events[4096];
    bool opened = false;
    while (read(fd_, events, sizeof events) > 0)
        opened = true;
    return opened;
}

}  // namespace services_test
