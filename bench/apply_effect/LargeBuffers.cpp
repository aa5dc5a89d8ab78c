// Picture-sized buffers on transparent huge pages.
//
// A run holds several buffers as large as the photo: the decoded picture, the
// engine's current image and the run's new one, an effect's textures and the
// result handed to the encoder. Each is written once from start to end, and
// on freshly mapped memory every 4 KB page costs a fault on the first write:
// for a 5-megapixel photo that is thousands of faults per buffer, more time
// than most effects take. On 2 MB pages the same buffer faults a few times.
// The engine asks for huge pages for its own buffers; this tool asks for
// them for every large allocation of the process, so that the decoded
// picture and the result copy get them too.
//
// Only advice: where the system offers no huge pages the memory is ordinary.
// Freed with free(), as the standard library's own operator delete does.

#include <cstddef>
#include <cstdlib>
#include <new>

#include <sys/mman.h>

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
// Small buffers stay with malloc: rounding them to whole huge pages would
// waste more memory than their faults cost.
constexpr std::size_t kLargeBuffer = 4 * kHugePage;

void* allocateHugePages(std::size_t size)
{
    const std::size_t rounded = (size + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, rounded);
#ifdef MADV_HUGEPAGE
    if (p)
        madvise(p, rounded, MADV_HUGEPAGE);
#endif
    return p;
}

}  // namespace

void* operator new(std::size_t size)
{
    if (size >= kLargeBuffer)
        if (void* p = allocateHugePages(size))
            return p;
    for (;;) {
        if (void* p = std::malloc(size ? size : 1))
            return p;
        std::new_handler handler = std::get_new_handler();
        if (!handler)
            throw std::bad_alloc();
        handler();
    }
}

void operator delete(void* p) noexcept { std::free(p); }

void operator delete(void* p, std::size_t) noexcept { std::free(p); }
