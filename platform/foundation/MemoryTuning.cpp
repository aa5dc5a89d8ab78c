#include "foundation/MemoryTuning.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

namespace fnd {

void keepPictureSizedBlocksForReuse()
{
#if defined(__GLIBC__)
    // 32 MB is the largest mapping threshold the library accepts: blocks up
    // to it come from the heap. The trim threshold keeps freed tops.
    mallopt(M_MMAP_THRESHOLD, 32 * 1024 * 1024);
    mallopt(M_TRIM_THRESHOLD, 256 * 1024 * 1024);
    mallopt(M_ARENA_MAX, 1);
#endif
}

}  // namespace fnd
