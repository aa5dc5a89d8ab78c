#pragma once

#include "foundation/Notification.h"
#include "foundation/ObservationToken.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace fnd {

// Delivers notifications to the observers registered for them, synchronously
// on the posting thread, in registration order.
//
// A registration names a notification (empty: any name) and a sender
// identity (null: any sender). An observer identity groups registrations so
// that an object can withdraw all of its own at once, typically in its
// destructor; it is never dereferenced.
//
// Safe from any thread. An observer removed while a post is being delivered
// (by an earlier observer of the same post, say) is not called afterwards,
// not even by that post. A delivery that has already begun on another thread
// when removal happens may still complete, so an observer that dies must
// remove itself before its state goes away, as with the platform's centre.
//
// New code observes with observe(), which returns an ObservationToken that
// removes the registration when it dies; addObserver/removeObserver remain for
// the designs that withdraw an observer explicitly.
class NotificationCenter {
public:
    using Block = std::function<void(const Notification&)>;
    using ObserverId = uint64_t;

    static NotificationCenter& defaultCenter();

    NotificationCenter() = default;
    NotificationCenter(const NotificationCenter&) = delete;
    NotificationCenter& operator=(const NotificationCenter&) = delete;

    // Registers `block` for notifications called `name` from `object`.
    // `observer` may be null for a registration that is removed by its id only.
    ObserverId addObserver(const void* observer, std::string_view name, const void* object, Block block);
    ObserverId addObserver(std::string_view name, const void* object, Block block)
    {
        return addObserver(nullptr, name, object, std::move(block));
    }

    // Registers `block` as addObserver does, for as long as the returned token
    // lives. Keep the token (a member of the observing object, typically);
    // discarding it ends the observation at once.
    [[nodiscard]] ObservationToken observe(std::string_view name, const void* object, Block block);

    void removeObserver(ObserverId id);
    // Every registration of `observer`.
    void removeObserver(const void* observer);
    // The registrations of `observer` for `name` (empty: any) and `object` (null: any).
    void removeObserver(const void* observer, std::string_view name, const void* object);

    void post(const Notification& notification);
    void post(std::string name, const void* object = nullptr, Value userInfo = {});
    void post(std::string name, Value objectValue, Value userInfo = {});
    void post(std::string name, const char* objectText, Value userInfo = {}) = delete;

    // Posts on the main thread: without waiting, the posting thread goes on
    // at once (as a worker reporting progress does); waiting, it returns once
    // every observer has run. On the main thread itself a waiting post is
    // delivered inline. A centre that does not live for the whole process (as
    // the default one does) must outlive the posts that do not wait.
    void postOnMainThread(Notification notification, bool waitUntilDone = false);

    size_t observerCount() const;

private:
    struct Registration {
        ObserverId id;
        const void* observer;
        std::string name;
        const void* object;
        Block block;
        std::atomic<bool> removed{false};
    };

    void removeIf(const std::function<bool(const Registration&)>& match);

    mutable std::mutex mutex_;
    ObserverId nextId_ = 1;
    std::vector<std::shared_ptr<Registration>> registrations_;
};

}  // namespace fnd
