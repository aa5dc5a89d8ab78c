#include "network/RoutingTableProvider.h"

#include <cstdint>
#include <sys/eventfd.h>
#include <unistd.h>

namespace net {

namespace {

std::mutex& currentMutex()
{
    static std::mutex mutex;
    return mutex;
}

std::shared_ptr<RoutingTableProvider>& currentProvider()
{
    static std::shared_ptr<RoutingTableProvider> provider;
    return provider;
}

}  // namespace

std::shared_ptr<RoutingTableProvider> RoutingTableProvider::current()
{
    std::lock_guard lock(currentMutex());
    if (!currentProvider())
        currentProvider() = system();
    return currentProvider();
}

void RoutingTableProvider::setCurrent(std::shared_ptr<RoutingTableProvider> provider)
{
    std::lock_guard lock(currentMutex());
    currentProvider() = std::move(provider);
}

// An eventfd that setTable signals. The table keeps only a weak reference
// to the descriptor, so a watch closed on another thread is never written to
// after it is gone.
class FixedRoutingTable::Watch final : public RoutingTableWatch {
public:
    explicit Watch(std::shared_ptr<int> fd) : fd_(std::move(fd)) {}
    int fd() const override { return *fd_; }
    void drain() override
    {
        uint64_t count;
        while (::read(*fd_, &count, sizeof count) > 0) {}
    }

private:
    std::shared_ptr<int> fd_;
};

FixedRoutingTable::FixedRoutingTable(std::optional<RoutingTable> table) : table_(std::move(table)) {}

void FixedRoutingTable::setTable(std::optional<RoutingTable> table)
{
    std::lock_guard lock(mutex_);
    table_ = std::move(table);
    std::erase_if(watchFds_, [](const std::weak_ptr<int>& weak) {
        auto fd = weak.lock();
        if (!fd)
            return true;
        uint64_t one = 1;
        [[maybe_unused]] auto written = ::write(*fd, &one, sizeof one);
        return false;
    });
}

std::optional<RoutingTable> FixedRoutingTable::read()
{
    std::lock_guard lock(mutex_);
    return table_;
}

std::unique_ptr<RoutingTableWatch> FixedRoutingTable::watch()
{
    int raw = eventfd(0, EFD_NONBLOCK | EFD_CLOEXEC);
    if (raw < 0)
        return nullptr;
    // Closed when the last reference goes: setTable writes only through a
    // reference it holds, so never to a number that has been reused.
    auto fd = std::shared_ptr<int>(new int(raw), [](int* p) {
        ::close(*p);
        delete p;
    });
    std::lock_guard lock(mutex_);
    watchFds_.push_back(fd);
    return std::make_unique<Watch>(std::move(fd));
}

}  // namespace net
