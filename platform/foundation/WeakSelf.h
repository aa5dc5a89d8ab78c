#pragma once

#include <memory>

namespace fnd {

// The weak pointer of an object owned by a shared pointer, typed as the
// object's own class: what a callback captures instead of `this`, so that a
// late call finds nothing rather than a dead object.
//
// `object` derives (directly or through a base) from enable_shared_from_this;
// the result shares that owner and points at `object` itself, so no cast is
// needed when it is locked. Empty when `object` is null or not (yet, or any
// longer) owned by a shared pointer, as in a constructor.
template <class T>
std::weak_ptr<T> weakOf(T* object)
{
    if (!object)
        return {};
    auto owner = object->weak_from_this().lock();
    if (!owner)
        return {};
    return std::shared_ptr<T>(std::move(owner), object);
}

}  // namespace fnd
