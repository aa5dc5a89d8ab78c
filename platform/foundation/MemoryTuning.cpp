#include "foundation/MemoryTuning.h"

#include "foundation/Log.h"

#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

// A sanitizer brings its own allocator, which takes none of the C library's
// settings; there is nothing to tune and nothing worth a line in the log.
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
#define KESTROVA_SANITIZER_ALLOCATOR 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
#define KESTROVA_SANITIZER_ALLOCATOR 1
#endif
#endif

namespace fnd {

void keepPictureSizedBlocksForReuse()
{
#if defined(__GLIBC__) && !defined(KESTROVA_SANITIZER_ALLOCATOR)
    // 32 MB is the largest mapping threshold the 64-bit library accepts:
    // blocks up to it come from the heap. The trim threshold keeps freed tops.
    // Each is tried whatever became of the others.
    const struct {
        int option;
        int value;
        const char* name;
    } settings[] = {{M_MMAP_THRESHOLD, 32 * 1024 * 1024, "mapping threshold"},
                    {M_TRIM_THRESHOLD, 256 * 1024 * 1024, "trim threshold"},
                    {M_ARENA_MAX, 1, "one heap for all threads"}};
    for (const auto& setting : settings)
        if (mallopt(setting.option, setting.value) != 1)
            log(std::string("MemoryTuning: the C library refused the ") + setting.name +
                "; picture-sized blocks may be mapped afresh");
#endif
}

}  // namespace fnd
