#pragma once

// Test pictures' pixels built from runs: a pixel repeated along a row, a row
// repeated down the picture.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

namespace testing_support {

// `times` copies of `piece`, one after another. A picture built this way
// takes width + height copies instead of a step for every pixel: the
// sanitizer builds compile the tests without optimisation, where filling a
// photo-sized picture pixel by pixel costs seconds of processor time.
inline std::vector<uint8_t> repeated(const std::vector<uint8_t>& piece, int times)
{
    std::vector<uint8_t> out(piece.size() * size_t(std::max(times, 0)));
    for (size_t at = 0; at < out.size(); at += piece.size())
        std::copy(piece.begin(), piece.end(), out.begin() + std::ptrdiff_t(at));
    return out;
}

// `a` followed by `b`.
inline std::vector<uint8_t> joined(std::vector<uint8_t> a, const std::vector<uint8_t>& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

}  // namespace testing_support
