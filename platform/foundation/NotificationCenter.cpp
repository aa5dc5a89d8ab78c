#include "foundation/NotificationCenter.h"

#include "foundation/RunLoop.h"

#include <algorithm>

namespace fnd {

NotificationCenter& NotificationCenter::defaultCenter()
{
    // Never destroyed: objects with static lifetime may remove themselves as
    // observers from their destructors at exit.
    static NotificationCenter* const center = new NotificationCenter;
    return *center;
}

NotificationCenter::ObserverId NotificationCenter::addObserver(const void* observer, std::string_view name,
                                                               const void* object, Block block)
{
    if (!block)
        return 0;
    auto registration = std::make_shared<Registration>();
    registration->observer = observer;
    registration->name = name;
    registration->object = object;
    registration->block = std::move(block);
    std::lock_guard lock(mutex_);
    registration->id = nextId_++;
    registrations_.push_back(registration);
    return registration->id;
}

ObservationToken NotificationCenter::observe(std::string_view name, const void* object, Block block)
{
    const ObserverId id = addObserver(name, object, std::move(block));
    return id ? ObservationToken(*this, id) : ObservationToken();
}

void NotificationCenter::removeIf(const std::function<bool(const Registration&)>& match)
{
    std::lock_guard lock(mutex_);
    std::erase_if(registrations_, [&](const std::shared_ptr<Registration>& registration) {
        if (!match(*registration))
            return false;
        // A post in progress holds its own list of registrations; the flag
        // keeps it from calling this one after all.
        registration->removed.store(true);
        return true;
    });
}

void NotificationCenter::removeObserver(ObserverId id)
{
    if (id == 0)
        return;
    removeIf([&](const Registration& r) { return r.id == id; });
}

void NotificationCenter::removeObserver(const void* observer)
{
    if (!observer)
        return;
    removeIf([&](const Registration& r) { return r.observer == observer; });
}

void NotificationCenter::removeObserver(const void* observer, std::string_view name, const void* object)
{
    if (!observer)
        return;
    removeIf([&](const Registration& r) {
        return r.observer == observer && (name.empty() || r.name == name) && (!object || r.object == object);
    });
}

void NotificationCenter::post(const Notification& notification)
{
    std::vector<std::shared_ptr<Registration>> matching;
    {
        std::lock_guard lock(mutex_);
        for (const auto& registration : registrations_) {
            if ((registration->name.empty() || registration->name == notification.name()) &&
                (!registration->object || registration->object == notification.object()))
                matching.push_back(registration);
        }
    }
    // Observers run without the centre's lock held, so they may post, add and
    // remove observers themselves.
    for (const auto& registration : matching) {
        if (!registration->removed.load())
            registration->block(notification);
    }
}

void NotificationCenter::post(std::string name, const void* object, Value userInfo)
{
    post(Notification(std::move(name), object, std::move(userInfo)));
}

void NotificationCenter::post(std::string name, Value objectValue, Value userInfo)
{
    post(Notification(std::move(name), std::move(objectValue), std::move(userInfo)));
}

void NotificationCenter::postOnMainThread(Notification notification, bool waitUntilDone)
{
    // `this` outlives the post: the default centre is never destroyed, and
    // another one is kept by its owner until its posts are delivered.
    RunLoop::performOnMainThread([this, notification = std::move(notification)] { post(notification); }, waitUntilDone);
}

size_t NotificationCenter::observerCount() const
{
    std::lock_guard lock(mutex_);
    return registrations_.size();
}

}  // namespace fnd
