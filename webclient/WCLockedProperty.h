#pragma once

#include <mutex>

// A field with a getter and a setter that read and write it whole under the
// owner's `propertyMutex_`, so another thread's write never tears a read.
// Requests and network queues are read and written from several threads.
#define WC_LOCKED_PROPERTY(Type, name, Setter)                                                                         \
public:                                                                                                                \
    Type name() const                                                                                                  \
    {                                                                                                                  \
        std::lock_guard propertyGuard(propertyMutex_);                                                                 \
        return name##_;                                                                                                \
    }                                                                                                                  \
    void Setter(Type value)                                                                                            \
    {                                                                                                                  \
        std::lock_guard propertyGuard(propertyMutex_);                                                                 \
        name##_ = std::move(value);                                                                                    \
    }                                                                                                                  \
                                                                                                                       \
private:                                                                                                               \
    Type name##_
