#pragma once
// The count of every allocation a benchmark program makes, by replacing the
// global operator new. Include it in one file of a program only.

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

inline std::atomic<uint64_t> benchAllocationCount{0};

// The replacements below pair malloc with free on purpose; GCC cannot see
// that every new in the program is this one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    benchAllocationCount.fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
