#pragma once

// For programs that allocate and free many picture-sized buffers (a
// 5-megapixel photo is 20 MB): called first thing in main.
//
// By default the C library maps a block that large afresh and unmaps it when
// it is freed, or returns it to the system once it lies at the top of a heap,
// so every new block is faulted in page by page again (about 44 ms for 20 MB
// on a virtual machine, more than most effects take). Kept in the heap, a
// freed block is simply reused. All threads share one heap: every effect run
// has a thread of its own, which would otherwise draw from a heap of its own
// and find none of the blocks the run before it freed. The costs: up to
// 256 MB of freed memory may stay with the process, and threads that
// allocate at the same moment take turns (an effect's pixel loop allocates
// nothing per pixel, at most a buffer per band of columns). A setting the
// library refuses is logged.

namespace fnd {

void keepPictureSizedBlocksForReuse();

}  // namespace fnd
