#include "PostProcess/Additional/ExactDivider.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>

namespace {

TEST(ExactDivider, EveryNumeratorOfSmallWindows)
{
    for (uint64_t d = 1; d <= 300; ++d) {
        const ExactDivider divide(d, d * 255);
        for (uint64_t n = 0; n <= d * 255; ++n)
            ASSERT_EQ(divide(n), n / d) << n << " / " << d;
    }
}

TEST(ExactDivider, BoundariesOfLargeWindows)
{
    std::mt19937_64 rng(1);
    for (uint64_t r : {10u, 57u, 200u, 999u, 1500u, 4000u, 1u << 20}) {
        for (uint64_t d : {(2 * r + 1) * (2 * r + 1), (2 * r + 1) * 3, 2 * r + 1}) {
            const uint64_t max_n = d * 255;
            const ExactDivider divide(d, max_n);
            for (uint64_t q = 0; q <= 255; ++q)
                for (uint64_t n : {q * d, q * d + d - 1, q * d + d / 2}) {
                    if (n > max_n)
                        continue;
                    ASSERT_EQ(divide(n), n / d) << n << " / " << d;
                    if (n > 0) {
                        ASSERT_EQ(divide(n - 1), (n - 1) / d) << n - 1 << " / " << d;
                    }
                }
            for (int i = 0; i < 20000; ++i) {
                const uint64_t n = rng() % (max_n + 1);
                ASSERT_EQ(divide(n), n / d) << n << " / " << d;
            }
        }
    }
}

}  // namespace
