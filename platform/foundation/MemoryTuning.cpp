#include "foundation/MemoryTuning.h"

#include "foundation/Log.h"

#include <string>

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fnd {

void keepPictureSizedBlocksForReuse()
{
#if defined(__GLIBC__)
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
