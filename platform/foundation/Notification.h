#pragma once

#include "foundation/Value.h"

#include <any>
#include <map>
#include <memory>
#include <string>
#include <string_view>

namespace fnd {

// Posted by the application when the system runs short of memory; caches
// anywhere in the process empty themselves on it. (The user-interface layer
// posts it; the name lives here so that layers below it can listen.)
inline constexpr std::string_view kMemoryWarningNotification = "UIApplicationDidReceiveMemoryWarningNotification";

// A named message with the object that sent it and a dictionary of details.
//
// The object is an identity: observers filter on it by address and never
// dereference it (pass `this`, or `ptr.get()` of a shared object). Some
// notifications carry a value as their object instead, such as the percent
// text of a progress report; such a notification has no identity object, so
// only observers of any object see it.
//
// Details that are not values (an image, a model object) travel as user
// objects: shared pointers stored under a key and read back with their type.
class Notification {
public:
    Notification() = default;
    explicit Notification(std::string name, const void* object = nullptr, Value userInfo = {})
        : name_(std::move(name)), object_(object), userInfo_(std::move(userInfo))
    {
    }
    Notification(std::string name, Value objectValue, Value userInfo = {})
        : name_(std::move(name)), objectValue_(std::move(objectValue)), userInfo_(std::move(userInfo))
    {
    }
    // A text literal would silently become an identity pointer; say
    // Value("...") or std::string to send a text as the object.
    Notification(std::string name, const char* objectText, Value userInfo = {}) = delete;

    const std::string& name() const { return name_; }
    // The sender's identity, or null.
    const void* object() const { return object_; }
    // The object when it is a value (null otherwise).
    const Value& objectValue() const { return objectValue_; }
    const Value& userInfo() const { return userInfo_; }

    template <class T>
    void setUserObject(std::string key, std::shared_ptr<T> object)
    {
        userObjects_[std::move(key)] = std::move(object);
    }
    // The user object under `key` when it is there and of type T, else null.
    template <class T>
    std::shared_ptr<T> userObject(std::string_view key) const
    {
        auto it = userObjects_.find(key);
        if (it == userObjects_.end())
            return nullptr;
        if (auto* object = std::any_cast<std::shared_ptr<T>>(&it->second))
            return *object;
        return nullptr;
    }
    bool hasUserObject(std::string_view key) const { return userObjects_.find(key) != userObjects_.end(); }

private:
    std::string name_;
    const void* object_ = nullptr;
    Value objectValue_;
    Value userInfo_;
    std::map<std::string, std::any, std::less<>> userObjects_;
};

}  // namespace fnd
