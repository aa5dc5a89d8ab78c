#pragma once

#include <memory>
#include <mutex>

// The rule every postcard manager follows: the newest instance is the shared
// one while it lives. The class keeps no ownership, so freeing the newest
// instance leaves no shared one (an older instance still alive is not
// restored), and freeing an older one leaves the newest in place.
template <class Manager>
class PCSharedManager {
public:
    // The newest instance still alive, or null; creates nothing.
    static std::shared_ptr<Manager> sharedManager()
    {
        std::lock_guard lock(mutex());
        return newest().lock();
    }

protected:
    static void becomeShared(const std::shared_ptr<Manager>& instance)
    {
        std::lock_guard lock(mutex());
        newest() = instance;
    }

private:
    static std::mutex& mutex()
    {
        static std::mutex instanceMutex;
        return instanceMutex;
    }
    static std::weak_ptr<Manager>& newest()
    {
        static std::weak_ptr<Manager> instance;
        return instance;
    }
};
