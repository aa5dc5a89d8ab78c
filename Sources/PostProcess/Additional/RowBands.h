#pragma once

// Whole-buffer passes split into bands of consecutive rows run on the
// engine's workers. A pass whose band restarts its running state from
// scratch at its first row gives the same bytes however the rows are split,
// so the split only follows the thread count and the cost of a restart.

#include "PostProcess/PostProcessWorkers.h"

#include <algorithm>
#include <cstdint>

// Calls body(first, end) for bands of rows that cover [0, count) without
// overlap; the bands may run at the same time, and the call returns when all
// have finished. `restart_rows` is what starting a band costs, in rows of
// the pass's ordinary work. There are up to four bands per thread, so that
// a thread the system holds up leaves its share to the others, but fewer
// when restarts would add more than a quarter to the work; never fewer than
// one per thread, and one band of all rows on one thread.
template <typename Body>
void for_each_row_band(int count, int restart_rows, const Body& body)
{
    if (count <= 0)
        return;
    PostProcessWorkers& workers = PostProcessWorkers::shared();
    const int threads = workers.threadCount();
    if (threads <= 1) {
        body(0, count);
        return;
    }
    const int affordable = count / (4 * std::max(restart_rows, 1));
    const int bands = std::min(count, std::max(threads, std::min(4 * threads, affordable)));
    if (bands <= 1) {
        body(0, count);
        return;
    }
    const auto edge = [count, bands](int band) { return static_cast<int>(int64_t(count) * band / bands); };
    workers.run(bands, [&](int band) { body(edge(band), edge(band + 1)); });
}
