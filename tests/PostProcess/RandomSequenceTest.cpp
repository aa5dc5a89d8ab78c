#include "PostProcess/Additional/RandomSequence.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <vector>

namespace {

std::vector<long> draws(int n)
{
    std::vector<long> out;
    for (int i = 0; i < n; ++i)
        out.push_back(random());
    return out;
}

// A sequence draws what random() would have drawn, and afterwards random()
// goes on from where the sequence stopped, for the library's default state
// and for state buffers of other sizes.
TEST(RandomSequence, DrawsTheLibrarySequenceAndHandsItsPositionBack)
{
    for (const size_t stateSize : {size_t(0), size_t(8), size_t(32), size_t(64), size_t(256)}) {
        SCOPED_TRACE(stateSize);
        alignas(8) static char state[256];
        char* previous = nullptr;
        if (stateSize)
            previous = initstate(11, state, stateSize);
        srandom(1234);
        const std::vector<long> expected = draws(1000);
        srandom(1234);
        std::vector<long> got = draws(3);
        {
            RandomSequence sequence;
#if defined(__GLIBC__)
            EXPECT_TRUE(sequence.drawsWithoutLock());
#endif
            for (int i = 0; i < 700; ++i)
                got.push_back(sequence.next());
        }
        const std::vector<long> rest = draws(297);
        got.insert(got.end(), rest.begin(), rest.end());
        EXPECT_EQ(got, expected);
        if (previous)
            setstate(previous);
    }
}

// The effects that promise rand()'s sequence draw from the same generator.
TEST(RandomSequence, RandDrawsFromTheSameGenerator)
{
    srandom(99);
    const std::vector<long> expected = draws(50);
    srand(99);
    std::vector<long> got;
    for (int i = 0; i < 50; ++i)
        got.push_back(rand());
    EXPECT_EQ(got, expected);
}

}  // namespace
