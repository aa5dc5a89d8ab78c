#include "PostProcess/Additional/RowBands.h"

#include "KernelTestUtil.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <mutex>
#include <utility>
#include <vector>

namespace {

// The bands cover the rows once, one per thread at least and four per
// thread at most, fewer when a band's restart is dear.
TEST(RowBands, CoverEveryRowOnceWithinTheBandLimits)
{
    struct Case {
        int threads, count, restart, bands;
    } cases[] = {
        {1, 1000, 0, 1},    // one thread: one band of everything
        {4, 1, 0, 1},       // never more bands than rows
        {4, 3, 0, 3},       //
        {4, 1000, 0, 16},   // cheap restarts: four bands per thread
        {4, 1000, 25, 10},  // 1000 / (4 x 25) bands are affordable
        {4, 1000, 500, 4},  // dear restarts: still one band per thread
        {3, 7, 1, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.threads << " threads, " << c.count << " rows, restart " << c.restart);
        const kernel_test::WorkerThreads scope(c.threads);
        std::mutex mutex;
        std::vector<std::pair<int, int>> bands;
        for_each_row_band(c.count, c.restart, [&](int first, int end) {
            const std::lock_guard lock(mutex);
            bands.emplace_back(first, end);
        });
        std::sort(bands.begin(), bands.end());
        ASSERT_EQ(int(bands.size()), c.bands);
        int next = 0;
        for (const auto& [first, end] : bands) {
            EXPECT_EQ(first, next);
            EXPECT_LT(first, end);
            next = end;
        }
        EXPECT_EQ(next, c.count);
    }
}

TEST(RowBands, NoRowsNoCall)
{
    int calls = 0;
    for_each_row_band(0, 0, [&](int, int) { ++calls; });
    EXPECT_EQ(calls, 0);
}

}  // namespace
