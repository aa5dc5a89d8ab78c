#include "foundation/MemoryTuning.h"

#include "foundation/Log.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fnd {

void keepPictureSizedBlocksForReuse()
{
#if defined(__GLIBC__)
    // 32 MB is the largest mapping threshold the 64-bit library accepts:
    // blocks up to it come from the heap. The trim threshold keeps freed tops.
    const bool set = mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024) == 1 &&
                     mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024) == 1 && mallopt(M_ARENA_MAX, 1) == 1;
    if (!set)
        log("MemoryTuning: the C library refused a heap setting; picture-sized blocks may be mapped afresh");
#endif
}

}  // namespace fnd
