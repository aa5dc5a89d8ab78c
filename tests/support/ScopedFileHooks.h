#pragma once

#include "foundation/FileManager.h"

#include <utility>

namespace testing_support {

// Installs one of the file manager's testing hooks for a scope and puts the
// previous one back when the scope ends, also when an assertion leaves early.
template <class Hook, Hook (*Install)(Hook)>
class ScopedFileHook {
public:
    explicit ScopedFileHook(Hook hook) : previous_(Install(std::move(hook))) {}
    ~ScopedFileHook() { Install(std::move(previous_)); }
    ScopedFileHook(const ScopedFileHook&) = delete;
    ScopedFileHook& operator=(const ScopedFileHook&) = delete;

private:
    Hook previous_;
};

using ScopedAtomicWriteHook =
    ScopedFileHook<fnd::FileManager::AtomicWriteHook, &fnd::FileManager::setAtomicWriteHookForTesting>;
using ScopedRemoveItemHook =
    ScopedFileHook<fnd::FileManager::RemoveItemHook, &fnd::FileManager::setRemoveItemHookForTesting>;

}  // namespace testing_support
