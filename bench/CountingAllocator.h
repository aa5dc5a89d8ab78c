#pragma once

// The global operator new of a benchmark program, counting every allocation,
// for benchmarks whose goal is "no allocation per ...". Include it in the
// program's one source file only (it defines the replacements).

#include <atomic>
#include <cstdint>
#include <cstdlib>
#include <new>

namespace bench_support {

inline std::atomic<uint64_t>& allocationCount()
{
    static std::atomic<uint64_t> count{0};
    return count;
}

}  // namespace bench_support

// The replacements below pair malloc with free on purpose; GCC cannot see
// that every new in the program is this one.
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"

void* operator new(size_t size)
{
    bench_support::allocationCount().fetch_add(1, std::memory_order_relaxed);
    if (void* p = std::malloc(size ? size : 1))
        return p;
    throw std::bad_alloc();
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete(void* p, size_t) noexcept { std::free(p); }
